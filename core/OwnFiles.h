#pragma once

#include <QString>

// Files and folders the program makes for itself: work files, the folder of
// blank-free aliases, the folders Ghostscript writes into before an output
// takes its place. Each is made new and readable by the user alone: never an
// existing file opened again, never a link followed, so nothing that lay
// there before (a user's file, a link planted in a shared folder) is changed
// or can read along.
//
// Everything made here is remembered, and removing acts only on what was
// made: when something else has come to stand under the name (a link, a
// file put in its place), it stays. This is the one place where the program
// deletes files it made; whatever ends a job early (a failure, cancel, a
// time limit) removes through it.

// Creates path as a new, empty file with mode 0600. Fails when anything,
// even a dangling link, has that name; error then receives the reason.
bool CreateOwnFile(const QString& path, QString* error = nullptr);

// The first name of stem + suffix, stem + "~1" + suffix, ... "~99" that
// is free, created as by CreateOwnFile; empty when none is (error names the
// reason of the last attempt).
QString CreateOwnFileFreeName(const QString& stem, const QString& suffix, QString* error = nullptr);

// Creates a new folder of a unique name (prefix + six random characters)
// in parent, with mode 0700. Empty on failure (error names the reason).
QString CreateOwnTempFolder(const QString& parent, const QString& prefix, QString* error = nullptr);

// True when path names a file or folder made here, still the same one.
// The last part of path is never followed when it is a link; a folder on
// the way may be reached through one (a blank-free alias).
bool IsOwnFile(const QString& path);

// Removes the file at path when it is one made here; false (and nothing
// touched) otherwise.
bool RemoveOwnFile(const QString& path);

// Removes a folder made here together with everything in it, which can only
// have been put there by this program or the jobs it started. Nothing that
// a link inside leads to is touched. False when path is not a folder made
// here.
bool RemoveOwnFolder(const QString& path);
