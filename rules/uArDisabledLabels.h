#pragma once

#include "rules/uArRestrictions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TTagNode;

// The record labels of etykiety.xml whose songs are never drawn, each as the label's name (for
// display) and id (what the rule compares), kept sorted by name. Used on the main thread only.
class TArDisabledLabels
{
public:
    struct TLabel
    {
        QString Name;
        int Id = -1;
    };

    void Load();
    // Writes etykiety.xml; the modified flag stays set when the write fails.
    TSaveResult Save();
    // Saves only when modified.
    TSaveResult Shutdown();

    // True when either label id is restricted. Ids below 0 mean "no label" and never match, so
    // a damaged entry without id cannot block every song that has no label.
    bool IsDisabled(int LabelA, int LabelB) const;
    bool IsLabelDisabled(int Label) const { return IsDisabled(Label, -2); }

    // Inserts in name order; the same id is held once.
    void Add(const QString &Name, int Id);
    void Delete(int Index);
    void Clear();

    int Count() const { return int(FLabels.size()); }
    QString NameAt(int Index) const { return FLabels.at(Index).Name; }
    int LabelIdAt(int Index) const { return FLabels.at(Index).Id; }

    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }

    QStringList FileLines() const;
    static QString FileName();

private:
    std::vector<TLabel> FLabels;
    bool FModified = false;
    TRuleFileState FFileState;
};

extern std::unique_ptr<TArDisabledLabels> ArDisabledLabels;
