#pragma once
// The cure's disk access on top of a FileSystem (platform/FileSystem.h), for runs whose paths go through
// that seam, such as native tests with a mapped drive. Appends and replacements rewrite the whole file
// here, so the crash guarantees of SystemCureFiles() do not hold; links are still never followed.
#include <memory>

#include "cure/CureFiles.h"
#include "platform/FileSystem.h"

std::unique_ptr<CureFiles> CreateCureFilesOver(FileSystem& fs);
