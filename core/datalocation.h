// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
//
// Where GEDENKOR.DAT lives. A build keeps it beside the program (the program's own rule,
// for a per-user install) or in the user's data folder (for a system-wide install).
#pragma once

#include <string>

enum class DataLocation {
    BesideProgram,  // the folder of the running program, links resolved
    User,           // $XDG_DATA_HOME/gedenkor, ~/.local/share/gedenkor without it
};

// GEDENKOR.DAT by the rule this build was made with, as the bytes of a file-system path.
// Throws FileError when the program's folder (or, by the user rule, the home folder) cannot
// be found.
std::string DataFilePath();
// GEDENKOR.DAT in the folder of the running program (symbolic links resolved).
std::string DataFilePathBesideProgram();

// The path of name in the folder of the running program, found from /proc/self/exe (links
// resolved): the one way the programs find their own folder, for the data file, the other
// half of gedenkor-cli and the window program. Empty, with the cause (an errno value) in
// err, when the program's own path cannot be had; never a name in the current folder.
std::string BesideProgram(const std::string& name, int& err);

// The rule this build was made with (the build option GEDENKOR_DATA_LOCATION).
DataLocation BuiltDataLocation();

// GEDENKOR.DAT by the given rule. For User: $XDG_DATA_HOME/gedenkor/GEDENKOR.DAT when
// XDG_DATA_HOME is an absolute path, else $HOME/.local/share/gedenkor/GEDENKOR.DAT, with
// the home folder of the user database when HOME is not an absolute path either. Throws
// FileError when no home folder can be found at all.
std::string DataFilePathFor(DataLocation rule);

// The user's home folder: HOME when it is an absolute path, else the user database's entry;
// empty when neither names one.
std::string HomeFolder();

// The rule of this build in German words, for `gedenkor-cli --version`.
std::string DataLocationDescription();

// Creates the missing folders on the way to folder, each with mode 0700 (the XDG rule for
// a data folder made on behalf of its user). Throws FileError naming the folder.
void CreateMissingFolders(const std::string& folder);

// Called when a writer locks the data file, before anything is made beside it: when this
// build keeps the file in the user's data folder and path is that file, makes its folder
// if it is not there yet. Any other path is left as it is (a save into a folder that does
// not exist fails there, as it should).
void EnsureDataFolder(const std::string& path);
