/*
 * Answers the library windows' questions, messages and file choices with real dialogs. Callers go
 * through LibraryUserIO(), which returns the answerer set by SetLibraryUserIO or else the dialog
 * one.
 */
#include "ui/db/uLibraryUserIO.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

class TDialogUserIO : public ILibraryUserIO
{
public:
    bool Ask(QWidget *Parent, const QString &Text) override { return AskBox(Parent, Text, true); }
    void Info(QWidget *Parent, const QString &Text) override
    {
        QMessageBox::information(Parent, QStringLiteral("Informacja"), Text);
    }
    void Error(QWidget *Parent, const QString &Text) override { ErrorBox(Parent, Text); }
    QString SaveFileName(QWidget *Parent, const QString &Title, const QString &Proposed, const QStringList &Filters,
                         QString *ChosenFilter) override
    {
        // Qt's file dialog takes its filters as one string parted by ";;".
        return QFileDialog::getSaveFileName(Parent, Title, Proposed, Filters.join(QStringLiteral(";;")), ChosenFilter);
    }
    QStringList OpenFileNames(QWidget *Parent, const QString &Title, const QString &Start, const QString &Filter,
                              bool Multiple) override
    {
        if (Multiple)
            return QFileDialog::getOpenFileNames(Parent, Title, Start, Filter);
        // A cancelled dialog gives an empty name. It becomes an empty list rather than a list of
        // one empty string, so callers can test isEmpty() whether or not Multiple is set.
        const QString Name = QFileDialog::getOpenFileName(Parent, Title, Start, Filter);
        return Name.isEmpty() ? QStringList() : QStringList{Name};
    }
    QString FolderName(QWidget *Parent, const QString &Title, const QString &Start) override
    {
        return QFileDialog::getExistingDirectory(Parent, Title, Start);
    }
};

TInstalledPrompts<ILibraryUserIO, TDialogUserIO> &Installed()
{
    static TInstalledPrompts<ILibraryUserIO, TDialogUserIO> UserIO;
    return UserIO;
}

} // namespace

ILibraryUserIO &LibraryUserIO()
{
    return Installed().Get();
}

void SetLibraryUserIO(std::shared_ptr<ILibraryUserIO> UserIO)
{
    Installed().Set(std::move(UserIO));
}
