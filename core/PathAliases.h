#pragma once

#include <QString>

// Blank-free names for paths that Ghostscript's command line or the joined
// list of inputs cannot carry: symbolic links in a private folder of this
// process (a new folder readable by the user alone, in the data folder or,
// when that path has a blank, in the temporary folder).

// Makes a link to target; its name is the alias folder plus a fresh name
// ("p" and a number) plus suffix. Empty when no alias can be made.
QString MakePathAlias(const QString& target, const QString& suffix = QString());

// The path an alias stands for: a path made of an alias (the alias itself,
// or a name below an aliased folder) comes back as the path it leads to;
// any other path, a link of anyone else's included, comes back unchanged.
// Deleting or renaming through the result acts on the file the alias names.
QString UnaliasPath(const QString& path);

// Removes one alias made by MakePathAlias (the link, never what it leads to).
void RemovePathAlias(const QString& alias);

// Removes every alias made so far and their folder.
void ReleasePathAliases();
