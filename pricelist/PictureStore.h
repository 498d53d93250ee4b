#pragma once

#include <QString>

// The firm's picture store: one folder (setting "Úložiště obrázků") into which the
// item card copies every picture the user chooses. An item keeps only the file
// name (at most 30 characters with the extension), so the pictures move with the
// data folder. Names are looked up without regard to letter case, as the data
// folder may come from a system that ignores it.
class PictureStore {
public:
    static constexpr int kNameLimit = 30; // characters of the stored name, extension included

    // The store in `folder` (a trailing "/" is added when missing).
    explicit PictureStore(const QString& folder);
    // The store of the open firm (firmSettings().pictureFolder).
    static PictureStore ofCurrentFirm();

    const QString& folder() const { return m_folder; }

    // The file of a stored name: the existing entry of any letter case, or the
    // name in the folder as given when there is none.
    QString filePath(const QString& name) const;
    // True when the store holds a file of that name. An empty name is never there.
    bool contains(const QString& name) const;

    // The name a file gets in the store: its name with extension, the name part
    // cut so that the whole makes kNameLimit characters when it is longer.
    static QString storedName(const QString& sourceFile);

    // "Výběr souboru s obrázkem": creates the folder when missing, warns about a
    // shortened name, asks before overwriting another file of the same name, and
    // copies the file in (unless it is that very file of the store). Returns the
    // stored name, or an empty text when the user declined or a failure was shown.
    QString copyIn(const QString& sourceFile) const;

    // Opens a stored picture with the system's program for it.
    void openExternally(const QString& name) const;

    // The text of the link "Úložiště obrázků...".
    QString description() const;

private:
    QString m_folder;
};
