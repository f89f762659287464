#pragma once

#include "ui/core/uUserPrompts.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The questions, messages and file choices of the library windows (a plain Enter answers "Nie"
// to their questions), with file dialogs besides the boxes.
class ILibraryUserIO : public IUserPrompts
{
public:
    virtual void Info(QWidget *Parent, const QString &Text) = 0;
    // Empty when cancelled. Filter is in the dialog's own form ("Plik DAT (*.dat)").
    virtual QString SaveFileName(QWidget *Parent, const QString &Title, const QString &Proposed,
                                 const QStringList &Filters, QString *ChosenFilter) = 0;
    virtual QStringList OpenFileNames(QWidget *Parent, const QString &Title, const QString &Start,
                                      const QString &Filter, bool Multiple) = 0;
    virtual QString FolderName(QWidget *Parent, const QString &Title, const QString &Start) = 0;
};

ILibraryUserIO &LibraryUserIO();
// Replaces the answerer; nullptr brings back the dialogs.
void SetLibraryUserIO(std::shared_ptr<ILibraryUserIO> UserIO);
