/*
 * Applies the global engine's skin and language data to a window's registered controls after
 * loading, filling only slots and clients that have none, and runs the window's normalising
 * callback.
 */
#include "app/TarnForm.h"

#include "app/TarnEngine.h"

void TTarnForm::Loaded() {
  if (RuntimeSetSkinData) ApplySkinData();
  if (RuntimeSetLanguageData) ApplyLanguageData();
  if (RunTimeSetFormProperties) ApplyFormProperties();
}

void TTarnForm::ApplySkinData() {
  TTarnEngine* engine = GlobalEngine();
  if (!engine || !engine->SkinData) return;
  // Null slot pointers are skipped, and a slot that already holds skin data keeps it.
  for (auto* slot : SkinDataSlots)
    if (slot && !*slot) *slot = engine->SkinData;
}

void TTarnForm::ApplyLanguageData() {
  TTarnEngine* engine = GlobalEngine();
  if (!engine || !engine->LanguageData) return;
  for (auto* client : LanguageClients)
    if (client && !client->LanguageData()) client->SetLanguageData(engine->LanguageData);
}

void TTarnForm::ApplyFormProperties() {
  if (GlobalEngine() && NormaliseForm) NormaliseForm();
}
