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
        FOptions[0] = {{3, QStringLiteral("Rock")}, {4, QStringLiteral("Pop")}};
        FOptions[1] = {{1, QStringLiteral("Wesoły")}};
        FOptions[2] = {{2, QStringLiteral("Wolne")}, {5, QStringLiteral("Szybkie")}};
        FOptions[5] = {{7, QStringLiteral("1980 - 1989")}};
    }
    bool HasKind(int Kind) const override { return Kind >= 0 && Kind < 6; }
    int OptionCount(int Kind) const override { return int(Options(Kind).size()); }
    int OptionId(int Kind, int Index) const override { return Options(Kind).at(Index).first; }
    QString OptionName(int Kind, int Index) const override { return Options(Kind).at(Index).second; }
    void AppendOption(int Kind, int Id, const QString &Name) override { FOptions[Kind].push_back({Id, Name}); }
    int GetLastId(int) const override { return 100; }
    void SetLastId(int, int) override {}

private:
    const std::vector<std::pair<int, QString>> &Options(int Kind) const
    {
        static const std::vector<std::pair<int, QString>> None;
        auto It = FOptions.find(Kind);
        return It == FOptions.end() ? None : It->second;
    }
    std::map<int, std::vector<std::pair<int, QString>>> FOptions;
};
