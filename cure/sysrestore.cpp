/*
 * Maps each failed binding result to the fixed text shown before the program ends; Bound yields
 * empty text.
 */
#include "cure/sysrestore.h"

std::u16string SrBindFailureText(SrBindResult result) {
  switch (result) {
    case SrBindResult::LibraryMissing: return u"System Restore Interface Not Present.";
    case SrBindResult::NoSetRestorePoint: return u"Did not find SRSetRestorePointW";
    case SrBindResult::NoRemoveRestorePoint: return u"Did not find SRRemoveRestorePoint";
    case SrBindResult::Bound: break;
  }
  return {};
}
