#include "cli/uDemoNames.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList FirstNames = {
    u"Anna"_s,      u"Katarzyna"_s, u"Małgorzata"_s, u"Agnieszka"_s, u"Ewa"_s,       u"Zofia"_s,      u"Joanna"_s,
    u"Magdalena"_s, u"Beata"_s,     u"Urszula"_s,    u"Krystyna"_s,  u"Halina"_s,    u"Jan"_s,        u"Piotr"_s,
    u"Krzysztof"_s, u"Tomasz"_s,    u"Paweł"_s,      u"Michał"_s,    u"Marek"_s,     u"Grzegorz"_s,   u"Jacek"_s,
    u"Wojciech"_s,  u"Łukasz"_s,    u"Zbigniew"_s,   u"Andrzej"_s,   u"Stanisław"_s, u"Bartłomiej"_s,
};
const QStringList LastNames = {
    u"Nowak"_s,       u"Kowalski"_s,  u"Wiśniewski"_s,  u"Wójcik"_s,   u"Kowalczyk"_s,  u"Kamiński"_s,
    u"Lewandowski"_s, u"Zieliński"_s, u"Szymański"_s,   u"Woźniak"_s,  u"Dąbrowski"_s,  u"Kozłowski"_s,
    u"Jankowski"_s,   u"Mazur"_s,     u"Kwiatkowski"_s, u"Krawczyk"_s, u"Piotrowski"_s, u"Grabowski"_s,
    u"Nowakowski"_s,  u"Pawłowski"_s, u"Michalski"_s,   u"Król"_s,     u"Wieczorek"_s,  u"Jabłoński"_s,
    u"Wróbel"_s,      u"Majewski"_s,  u"Olszewski"_s,   u"Stępień"_s,  u"Jaworski"_s,   u"Malinowski"_s,
};
const QStringList BandWords = {
    u"Czerwone"_s, u"Niebieskie"_s, u"Złote"_s,   u"Stare"_s, u"Nocne"_s,
    u"Leśne"_s,    u"Miejskie"_s,   u"Szalone"_s, u"Ciche"_s, u"Wielkie"_s,
};
const QStringList BandNouns = {
    u"Gitary"_s,  u"Ptaki"_s,    u"Wiatry"_s, u"Dzwony"_s, u"Echa"_s,
    u"Światła"_s, u"Skrzydła"_s, u"Serca"_s,  u"Drogi"_s,  u"Fale"_s,
};
const QStringList TitleAdjectives = {
    u"Ostatni"_s, u"Letni"_s,    u"Zimowy"_s, u"Srebrny"_s, u"Daleki"_s, u"Cichy"_s, u"Gorący"_s,
    u"Nocny"_s,   u"Pierwszy"_s, u"Wolny"_s,  u"Samotny"_s, u"Złoty"_s,  u"Biały"_s, u"Szary"_s,
};
const QStringList TitleNouns = {
    u"taniec"_s, u"deszcz"_s, u"wieczór"_s, u"pociąg"_s, u"sen"_s,   u"księżyc"_s, u"spacer"_s, u"list"_s,
    u"walc"_s,   u"brzeg"_s,  u"ogród"_s,   u"świt"_s,   u"dzień"_s, u"most"_s,    u"wiatr"_s,
};
const QStringList TitlePhrases = {
    u"Kocham cię"_s,  u"Nie odchodź"_s,  u"Zostań ze mną"_s, u"Jeszcze raz"_s,   u"Na zawsze"_s,   u"Tylko ty"_s,
    u"Daj mi znak"_s, u"Wróć do mnie"_s, u"Płonie niebo"_s,  u"Za horyzontem"_s, u"Między nami"_s, u"Bez słów"_s,
};
const QStringList Places = {
    u"Warszawy"_s, u"Krakowa"_s, u"Gdańska"_s,    u"Wrocławia"_s, u"Poznania"_s,
    u"Łodzi"_s,    u"Sopotu"_s,  u"Zakopanego"_s, u"Mazur"_s,     u"Bieszczad"_s,
};

} // namespace

int TDemoNames::Index(int Bound)
{
    if (Bound <= 1)
        return 0;
    return int(std::uniform_int_distribution<int>(0, Bound - 1)(FRandom));
}

int TDemoNames::Between(int Low, int High)
{
    return Low + Index(High - Low + 1);
}

QString TDemoNames::ArtistName()
{
    switch (Index(4)) {
    case 0: return Pick(BandWords) + u' ' + Pick(BandNouns);
    default: break;
    }
    const QString First = Pick(FirstNames);
    QString Last = Pick(LastNames);
    // Women's surnames take the feminine ending.
    if (First.endsWith(u'a') && Last.endsWith(u"ki"_s))
        Last.back() = u'a';
    return First + u' ' + Last;
}

QString TDemoNames::SongTitle()
{
    switch (Index(4)) {
    case 0: return Pick(TitleAdjectives) + u' ' + Pick(TitleNouns);
    case 1: return Pick(TitlePhrases);
    case 2: return Pick(TitlePhrases) + u" ("_s + Pick(TitleAdjectives) + u' ' + Pick(TitleNouns) + u')';
    default: return Pick(TitleAdjectives) + u' ' + Pick(TitleNouns) + u" z "_s + Pick(Places);
    }
}

QString TDemoNames::AlbumTitle()
{
    return Index(2) ? Pick(TitleAdjectives) + u' ' + Pick(TitleNouns) : u"Najlepsze z "_s + Pick(Places);
}

QStringList TDemoNames::LabelNames()
{
    return {u"Polskie Nagrania"_s, u"Wytwórnia Mazowsze"_s, u"Fonografika"_s,   u"Dźwięki Północy"_s,
            u"Sonic Kraków"_s,     u"Muza Gdańsk"_s,        u"Piraci Records"_s};
}
