#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Polish-looking names for the demonstration station, drawn from a seeded source so the same
// seed always gives the same station.
class TDemoNames
{
public:
    explicit TDemoNames(quint32 Seed) : FRandom(Seed) {}

    QString ArtistName();
    QString SongTitle();
    QString AlbumTitle();
    static QStringList LabelNames();

    // Uniform in [0, Bound); 0 when Bound <= 1.
    int Index(int Bound);
    int Between(int Low, int High); // both ends included
    // True with the given chance in per cent.
    bool Chance(int Percent) { return Index(100) < Percent; }

private:
    QString Pick(const QStringList &List) { return List.at(Index(int(List.size()))); }

    std::mt19937 FRandom;
};
