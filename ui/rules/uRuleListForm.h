#pragma once

#include "core/uSaveResult.h"
#include "ui/rules/uRuleWindows.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <optional>

class QAction;
class QDialogButtonBox;
class QLabel;
class QTreeWidget;
class QVBoxLayout;

// A rule window over a working copy of one rules file: the named entries in a list with
// "Nowa", "Usuń" and "Edycja", the link to the songs that carry the chosen entry, and OK, which
// saves the copy and has the program read its rules again. Cancel drops the copy.
class TRuleListForm : public QDialog
{
    Q_OBJECT
public:
    ~TRuleListForm() override;

    QAction *acnNew = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnEdit = nullptr;
    QLabel *lblShowSongs = nullptr;

    void accept() override;
    bool Modified() const { return FModified; }

protected:
    struct TEntry
    {
        int Id = -1;
        QString Name;
    };

    TRuleListForm(QWidget *Parent, const QString &ListName, TRuleSongsKind Kind);

    // The entries of the copy as they are now.
    virtual QList<TEntry> Entries() const = 0;
    // Whether the window offers the songs that carry an entry.
    virtual bool ShowsSongs() const { return true; }
    // Whether the entry may be edited and deleted.
    virtual bool CanChange(int Id) const { return Id != -1; }
    // Each asks its own dialog; a new or edited entry's id, nothing when the dialog was cancelled.
    virtual std::optional<int> NewEntry() = 0;
    virtual std::optional<int> EditEntry(int Id) = 0;
    virtual void RemoveEntry(int Id) = 0;
    virtual TSaveResult SaveCopy() = 0;
    virtual void ReloadProgramRules() = 0;

    // The list anew, with the entry SelectId current; derived windows call it once loaded.
    void Fill(int SelectId);
    int SelectedId() const;
    // For changes made outside the list (a window's own fields): OK becomes available.
    void MarkChanged();
    // Where a window puts its own fields, above the list.
    QVBoxLayout *TopLayout() const { return FTop; }
    QTreeWidget *List() const { return FList; }

private:
    void UpdateActions();
    void Changed(int SelectId);
    void New();
    void Edit();
    void Delete();

    QTreeWidget *FList = nullptr;
    QVBoxLayout *FTop = nullptr;
    QDialogButtonBox *FButtons = nullptr;
    QSet<int> FNewIds;
    bool FModified = false;
};
