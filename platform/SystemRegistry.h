#pragma once

#include "platform/Registry.h"

#include <QString>

#include <memory>

// The registry as this machine presents it: the keys are made up from what
// is installed (each Ghostscript console program found, the office backend).
//
// Each Ghostscript program is asked for its version and product line, which
// means starting it twice. With a version cache file the answers are kept
// between program starts, each under the program's path, size and
// modification time, and a program is asked again only when one of those
// has changed. A cache that cannot be read is asked around, never trusted.
class SystemRegistry {
public:
    // Builds the view; cacheFile empty asks every program.
    static std::shared_ptr<MemoryRegistry> Build(const QString& cacheFile);
    // Builds the view with the cache file set below.
    static std::shared_ptr<MemoryRegistry> Build();

    // The cache file the system view uses (none until set).
    static void SetVersionCacheFile(const QString& cacheFile);
    static QString VersionCacheFile();
};
