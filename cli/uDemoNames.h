#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Names for the demonstration station, drawn from a seeded source so the same seed always gives
// the same station. The vocabularies are large enough that two songs of a 20,000-song library
// rarely share a title, as in a real library.
class TDemoNames
{
public:
    explicit TDemoNames(quint32 Seed) : FRandom(Seed) {}

    QString ArtistName();
    QString SongTitle(bool English);
    QString AlbumTitle(bool English);
    QString PersonName(); // composers and lyricists
    static QStringList LabelNames();

    // Uniform in [0, Bound); 0 when Bound <= 1.
    int Index(int Bound);
    int Between(int Low, int High); // both ends included
    // True with the given chance in per cent.
    bool Chance(int Percent) { return Index(100) < Percent; }
    // Log-normal around Median with the spread Sigma (of the logarithm), kept within [Low, High].
    int LogNormal(double Median, double Sigma, int Low, int High);

private:
    QString Pick(const QStringList &List) { return List.at(Index(int(List.size()))); }
    QString PolishPair();
    QString EnglishPair();

    std::mt19937 FRandom;
};
