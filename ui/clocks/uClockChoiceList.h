#pragma once

#include "clocks/uTimerList.h"

#include <QDialog>
#include <QListWidget>

#include <optional>

// A clock choice list: the clock files of the clocks folder with the special entries the flags
// ask for (TTimerChoiceFlag). Special entries are blue; choosing "Załaduj z pliku" asks for a
// file and adds it to the list.
class TClockChoiceList : public QListWidget
{
    Q_OBJECT

public:
    explicit TClockChoiceList(QWidget *Parent = nullptr, TTimerChoiceFlags Flags = {});

    void SetFlags(TTimerChoiceFlags Flags);
    // Re-reads the clocks folder.
    void Refresh();
    // The key of the current entry (a clock path, a special key, or empty for "Pusty zegar" /
    // "Brak zegara"); nothing without a current entry.
    std::optional<QString> CurrentKey() const;
    TTimerList &Timers() { return FTimers; }

Q_SIGNALS:
    // An entry was chosen (double click or Enter), after "Załaduj z pliku" was resolved.
    void Chosen(const QString &Key);

private:
    void Fill();
    void Choose(QListWidgetItem *Item);

    TTimerList FTimers;
    TTimerChoiceFlags FFlags;
};

// "Wybierz zegar": a choice list in a dialog. The chosen key, or nothing when cancelled.
class TClockChoiceDlg : public QDialog
{
    Q_OBJECT

public:
    TClockChoiceDlg(QWidget *Parent, TTimerChoiceFlags Flags);
    static std::optional<QString> Choose(QWidget *Parent, TTimerChoiceFlags Flags);

    TClockChoiceList *lbClocks = nullptr;

private:
    QString FKey;
};
