#pragma once

#include "store/Paths.h" // helpTopicPath
#include "store/Ui.h"

#include <QString>

// Launching outside programs through the Ui port's shell (never a command interpreter).
void OpenUrl(const QString& address);
void SendMailTo(const QString& address);
// The warning for a missing file, the information when no program is associated.
void OpenDocument(const QString& file);
Ui::ShellResult OpenFile(const QString& file);
void RunCalculator();
