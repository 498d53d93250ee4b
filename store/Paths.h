#pragma once

#include <QString>

// File and folder names are looked up without regard to letter case: the program
// writes both "Dokumenty/" and "DOKUMENTY/" for one folder, and firm files are
// listed upper-cased. These helpers find the real entry on a case-sensitive disk.

// The existing path that matches `path` without regard to the case of each
// component below `base` (which must exist as given); `path` itself when nothing
// matches, so callers can create it.
QString resolvePathCase(const QString& path);
// True when a file or folder matching `path` (without regard to case) exists.
bool existsNoCase(const QString& path);
// Appends "/" unless the text already ends in one; trims spaces; empty stays empty.
QString NormalizeFolder(const QString& text);

// The installed help page of a topic ("pgUvod.htm"), in Res/help/ of the installation.
QString helpTopicPath(const QString& topic);
