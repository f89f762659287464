/*
 * Serves a small fixed set of options from memory, so clock tests need no option files. Reads go
 * through one lookup by kind, and appended options join the same map for as long as the object
 * lives.
 */
#pragma once

#include "core/uArUtils.h"

#include <QString>
#include <map>
#include <vector>

// The characteristic options the clock tests and the clock window tests share.
// Type 3 "Rock", 4 "Pop"; mood 1 "Wesoły"; tempo 2 "Wolne", 5 "Szybkie"; years 7.
class TFakeCharOptions : public ICharOptionLists
{
public:
    TFakeCharOptions()
    {
        FOptions[TCharKind::Type] = {{3, QStringLiteral("Rock")}, {4, QStringLiteral("Pop")}};
        FOptions[TCharKind::Atmosphere] = {{1, QStringLiteral("Wesoły")}};
        FOptions[TCharKind::Tempo] = {{2, QStringLiteral("Wolne")}, {5, QStringLiteral("Szybkie")}};
        FOptions[TCharKind::Years] = {{7, QStringLiteral("1980 - 1989")}};
    }
    bool HasKind(TCharKind) const override { return true; }
    int OptionCount(TCharKind Kind) const override { return int(Options(Kind).size()); }
    // The index must be below OptionCount; at() throws otherwise.
    int OptionId(TCharKind Kind, int Index) const override { return Options(Kind).at(Index).first; }
    QString OptionName(TCharKind Kind, int Index) const override { return Options(Kind).at(Index).second; }
    void AppendOption(TCharKind Kind, int Id, const QString &Name) override { FOptions[Kind].push_back({Id, Name}); }
    // A constant above the ids set in the constructor. SetLastId does nothing, so appending
    // options does not move it.
    int GetLastId(TCharKind) const override { return 100; }
    void SetLastId(TCharKind, int) override {}

private:
    const std::vector<std::pair<int, QString>> &Options(TCharKind Kind) const
    {
        // Static because a reference is returned: a kind without options gives this empty list,
        // hence a count of 0.
        static const std::vector<std::pair<int, QString>> None;
        auto It = FOptions.find(Kind);
        return It == FOptions.end() ? None : It->second;
    }
    std::map<TCharKind, std::vector<std::pair<int, QString>>> FOptions;
};
