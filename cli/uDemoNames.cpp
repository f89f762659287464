/*
 * Makes up readable names of people, artists, songs and albums for demo data, in Polish and
 * English. The Polish words are kept in lists by gender and number, so an adjective fits whichever
 * noun is drawn from its partner list. The methods build on one another: person names go into
 * artist names, and adjective-noun pairs go into song and album titles. Index draws from FRandom,
 * which the calls share, so the order of calls as well as the seed decides which names come out.
 */
#include "cli/uDemoNames.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Splits at spaces, so in the lists below each string piece except the last must end with a space;
// otherwise the last word of one piece and the first word of the next would merge into one. An
// entry of several words is written with underscores, which Spaced turns back into spaces.
QStringList Words(const char16_t *Text)
{
    return QString::fromUtf16(Text).split(u' ', Qt::SkipEmptyParts);
}

// Given names are split by gender because PersonName picks the form of the surname to match.
// Changing the order or the length of any list here can change the names a given seed produces.
const QStringList WomenNames = Words(
    u"Anna Katarzyna Małgorzata Agnieszka Ewa Zofia Joanna Magdalena Beata Urszula Krystyna Halina Maria Barbara "
    u"Dorota Monika Aleksandra Natalia Karolina Marta Justyna Paulina Kinga Sylwia Renata Iwona Edyta Hanna Alicja "
    u"Julia Weronika Maja Lena Oliwia Nina Ilona Kamila Patrycja Izabela Grażyna Danuta Elżbieta Teresa Jolanta");
const QStringList MenNames =
    Words(u"Jan Piotr Krzysztof Tomasz Paweł Michał Marek Grzegorz Jacek Wojciech Łukasz Zbigniew Andrzej Stanisław "
          u"Bartłomiej Adam Rafał Robert Marcin Dariusz Kamil Mateusz Jakub Sebastian Artur Damian Maciej Szymon Filip "
          u"Kacper Hubert Igor Leszek Ryszard Jerzy Janusz Bogdan Witold Roman Dawid Przemysław Konrad Oskar Wiktor");
// Surnames ending in -ski, -cki and -dzki take -ska, -cka, -dzka for women; the others stay.
const QStringList LastNames = Words(
    u"Nowak Kowalski Wiśniewski Wójcik Kowalczyk Kamiński Lewandowski Zieliński Szymański Woźniak Dąbrowski "
    u"Kozłowski Jankowski Mazur Kwiatkowski Krawczyk Piotrowski Grabowski Nowakowski Pawłowski Michalski Król "
    u"Wieczorek Jabłoński Wróbel Majewski Olszewski Stępień Jaworski Malinowski Adamczyk Dudek Nowicki Pawlak "
    u"Górski Witkowski Walczak Sikora Baran Rutkowski Michalak Szewczyk Ostrowski Tomaszewski Pietrzak Zalewski "
    u"Wróblewski Marciniak Jasiński Zawadzki Bąk Jakubowski Sadowski Duda Włodarczyk Wilk Chmielewski Borkowski "
    u"Sokołowski Szczepański Sawicki Lis Kucharski Kalinowski Wysocki Mazurek Kubiak Kaczmarek Czarnecki Kołodziej "
    u"Urbański Laskowski Krajewski Makowski Przybylski Domański Nowacki Wasilewski Zając Szulc Kaczmarczyk "
    u"Baranowski Leśniak Cieślak Głowacki Kozieł Ziółkowski Czerwiński Szczepaniak Kurek Milewski Sobczak "
    u"Tokarski Orłowski Mróz Markowski Zakrzewski Rogalski Bielecki Sowa Kołodziejczyk Stachowiak Chojnacki");
// Plural forms that agree with each noun in BandNouns, so any two drawn together are correct, such
// as "Nocne Ptaki". A singular word, or a plural for a group of men, would break that in either
// list.
const QStringList BandAdjectives =
    Words(u"Czerwone Niebieskie Złote Stare Nocne Leśne Miejskie Szalone Ciche Wielkie Srebrne Dzikie Białe Czarne "
          u"Zielone Wolne Letnie Zimowe Gorące Senne Dalekie Północne Elektryczne Papierowe Szklane Kamienne Ostatnie "
          u"Pierwsze Słoneczne Burzowe Morskie Polne Nowe Młode Wesołe Smutne Gwiezdne Dymne Jasne Mroczne");
const QStringList BandNouns =
    Words(u"Gitary Ptaki Wiatry Dzwony Echa Światła Skrzydła Serca Drogi Fale Kamienie Żagle Lustra Ognie Chmury "
          u"Latarnie Mosty Pociągi Ulice Dachy Okna Sny Głosy Kroki Dźwięki Struny Bębny Trąbki Motyle Wilki Sowy "
          u"Jaskółki Kwiaty Liście Gwiazdy Planety Rakiety Zegary Anioły Wyspy");
const QStringList EnglishBandWords =
    Words(u"Silver Velvet Midnight Electric Golden Paper Crystal Northern Wild Lonely Neon Stone Blue Shadow Summer "
          u"Winter Broken Hollow Little Burning Black White Satellite Radio Ocean River Desert Thunder Glass Iron");
const QStringList EnglishBandNouns = Words(
    u"Hearts Wolves Lights Roses Kings Queens Ghosts Birds Dreamers Riders Strangers Sisters Brothers Echoes "
    u"Machines Horses Rivers Stars Foxes Lovers Pilots Sailors Saints Tigers Waves Bells Mirrors Lanterns Giants");

// Masculine singular, to be used with MasculineNouns only. FeminineAdjectives holds the matching
// feminine forms.
const QStringList MasculineAdjectives =
    Words(u"Ostatni Letni Zimowy Srebrny Daleki Cichy Gorący Nocny Pierwszy Wolny Samotny Złoty Biały Szary Czerwony "
          u"Niebieski Zielony Wielki Mały Stary Młody Nowy Jasny Ciemny Senny Szalony Dziki Długi Krótki Smutny Wesoły "
          u"Piękny Dobry Słodki Gorzki Zakazany Ukryty Zagubiony Wieczny Jesienny Wiosenny Poranny Wrześniowy Majowy "
          u"Lipcowy Grudniowy Papierowy Szklany Kamienny Miejski Leśny Morski Górski Polny Nieznany Najdłuższy Ulotny");
const QStringList MasculineNouns =
    Words(u"taniec deszcz wieczór pociąg sen księżyc spacer list walc brzeg ogród świt dzień most wiatr ocean zachód "
          u"wschód blues rock sekret powrót lot śnieg grzech płomień kwiat dom świat czas pocałunek uśmiech raj sad "
          u"las park dworzec peron tramwaj autobus rower balkon strych ląd horyzont kompas żagiel port rejs telefon "
          u"znak ślad głos szept krzyk oddech puls rytm motyl anioł diament");
const QStringList FeminineAdjectives =
    Words(u"Ostatnia Letnia Zimowa Srebrna Daleka Cicha Gorąca Nocna Pierwsza Wolna Samotna Złota Biała Szara Czerwona "
          u"Niebieska Zielona Wielka Mała Stara Młoda Nowa Jasna Ciemna Senna Szalona Dzika Długa Krótka Smutna Wesoła "
          u"Piękna Dobra Słodka Gorzka Zakazana Ukryta Zagubiona Wieczna Jesienna Wiosenna Poranna Wrześniowa Majowa "
          u"Lipcowa Grudniowa Papierowa Szklana Kamienna Miejska Leśna Morska Górska Polna Nieznana Najdłuższa Ulotna");
// The list, not the ending, is what marks a noun as feminine: noc, miłość and podróż do not end in
// -a. A noun put into the wrong list would get an adjective of the wrong gender.
const QStringList FeminineNouns =
    Words(u"noc droga rzeka piosenka miłość burza chwila gwiazda melodia ballada róża wyspa ulica plaża fala tęsknota "
          u"przystań zima wiosna jesień dziewczyna kołysanka podróż pogoda tajemnica bajka pełnia iskra mgła cisza "
          u"rozmowa obietnica tęcza kawiarnia przygoda sobota niedziela zabawa pamięć modlitwa planeta lawina "
          u"ławka poczta latarnia");
// Each entry is a complete phrase with its preposition and case, so it can follow any pair
// unchanged. SongTitle and AlbumTitle pass it through Spaced.
const QStringList Places =
    Words(u"nad_morzem w_Krakowie z_Gdańska nad_Wisłą w_Warszawie pod_Tatrami na_Mazurach w_Bieszczadach w_Sopocie "
          u"we_Wrocławiu w_Poznaniu w_Łodzi nad_Odrą na_Helu w_Zakopanem w_Toruniu w_Lublinie na_Kaszubach "
          u"w_Szczecinie nad_jeziorem w_deszczu o_świcie o_północy po_zmroku w_sierpniu w_grudniu na_dachu "
          u"na_peronie przy_kominku bez_ciebie dla_ciebie we_dwoje na_zawsze do_rana na_niby po_raz_pierwszy "
          u"po_raz_ostatni z_daleka pod_gwiazdami za_oknem");
// Complete phrases that stand alone or come before a pair in brackets, so they need no agreement
// with it.
const QStringList Phrases =
    Words(u"Kocham_cię Nie_odchodź Zostań_ze_mną Jeszcze_raz Na_zawsze Tylko_ty Daj_mi_znak Wróć_do_mnie "
          u"Płonie_niebo Za_horyzontem Między_nami Bez_słów Nie_mów_nic Powiedz_mi Zatańcz_ze_mną Pamiętam "
          u"Nie_zapomnij Obudź_mnie Chodź_ze_mną Wszystko_gra Nic_nie_muszę Mam_czas Tak_blisko Tak_daleko "
          u"Jestem_tu Zawsze_tam_gdzie_ty Nie_płacz Uśmiechnij_się Trzymaj_się Lecę_do_ciebie Czekam Spróbuj "
          u"Zrozum_mnie Nie_pytaj Wierzę Słyszysz Zatrzymaj_się Idę_dalej Dobrze_jest Nie_ma_nas Było_minęło "
          u"Biegnę Śpiewam_dla_ciebie Dotknij_mnie Znajdź_mnie Kiedyś Jutro Dzisiaj Teraz Tu_i_teraz "
          u"Raz_dwa_trzy Wszystko_jedno Coś_więcej Ktoś_taki Nigdy_więcej Ostatni_raz Prosto_w_oczy");
// English adjectives do not change with the noun, so one list serves all of EnglishNouns.
const QStringList EnglishAdjectives = Words(
    u"Last Summer Winter Silver Distant Quiet Burning Midnight First Free Lonely Golden White Grey Red Blue Green "
    u"Big Little Old Young New Bright Dark Sleepy Crazy Wild Long Short Sad Happy Beautiful Sweet Bitter Hidden "
    u"Lost Endless Autumn Spring Morning Electric Paper Glass Stone City Ocean Secret Broken Perfect Neon");
const QStringList EnglishNouns =
    Words(u"Dance Rain Evening Train Dream Moon Walk Letter Waltz Shore Garden Dawn Day Bridge Wind Sunset Sunrise "
          u"Heart Road River Song Love Storm Moment Star Melody Ballad Rose Island Street Beach Wave Night Girl Boy "
          u"Lullaby Journey Weather Mystery Story Spark Fog Silence Promise Rainbow Party Memory Prayer Planet Light "
          u"Fire Sky Kiss Smile Heaven Highway Radio Telephone Mirror Window");
const QStringList EnglishPhrases =
    Words(u"I_Love_You Don't_Go Stay_With_Me One_More_Time Forever Only_You Give_Me_a_Sign Come_Back Between_Us "
          u"Without_Words Say_Nothing Tell_Me Dance_With_Me I_Remember Don't_Forget Wake_Me_Up Come_With_Me "
          u"Everything's_Fine Take_Your_Time So_Close So_Far I'm_Here Don't_Cry Smile Hold_On Flying_to_You "
          u"Waiting Try Understand_Me Don't_Ask I_Believe Can_You_Hear_Me Keep_Going Feels_Good Running "
          u"Singing_for_You Touch_Me Find_Me Someday Tomorrow Tonight Right_Now Here_and_Now Never_Again "
          u"Last_Time Look_Into_My_Eyes All_Night_Long Hold_Me_Closer");

// Works on a copy, so the shared word list keeps its underscores: "w_Krakowie" gives "w Krakowie",
// and a word without any comes back as it was.
QString Spaced(const QString &Word)
{
    QString Result = Word;
    return Result.replace(u'_', u' ');
}

} // namespace

// Gives a number from 0 to Bound - 1. The distribution includes both of its ends, hence the minus
// 1. A Bound of 1 or less returns 0 without drawing, so such a call does not move FRandom on.
int TDemoNames::Index(int Bound)
{
    if (Bound <= 1)
        return 0;
    return int(std::uniform_int_distribution<int>(0, Bound - 1)(FRandom));
}

// Both ends are included: Between(3, 5) is 3 + Index(3), so 3, 4 or 5. If High is not above Low
// the result is Low and nothing is drawn.
int TDemoNames::Between(int Low, int High)
{
    return Low + Index(High - Low + 1);
}

// Gives a whole number spread around Median, half of the draws on each side before the limits
// apply, with a longer tail upwards. Sigma sets the width. Low must not be above High, as
// std::clamp requires.
int TDemoNames::LogNormal(double Median, double Sigma, int Low, int High)
{
    // Built from two uniform draws so the value does not depend on how the library implements
    // its normal distribution: the same seed gives the same station everywhere.
    const double U1 = (Index(1 << 30) + 1.0) / double(1 << 30);
    // U1 above has 1 added, so it lies over 0 and up to 1 and its logarithm stays finite. U2 may
    // be 0 but stays below 1, which makes it a part of one full turn.
    const double U2 = Index(1 << 30) / double(1 << 30);
    // The Box-Muller formula turns the two uniform values into one normal value. The smallest U1,
    // 1 / 2^30, keeps it within about 6.45 of zero.
    const double Normal = std::sqrt(-2.0 * std::log(U1)) * std::cos(2.0 * M_PI * U2);
    // With Median 200 and Sigma 0.5, a Normal of 0 gives 200, 1 gives 330 and -1 gives 121.
    // Results outside the limits are moved to Low or High, so those two values can turn up more
    // often than their neighbours.
    return std::clamp(int(std::lround(Median * std::exp(Sigma * Normal))), Low, High);
}

QString TDemoNames::PersonName()
{
    const bool Woman = Chance(45);
    const QString First = Woman ? Pick(WomenNames) : Pick(MenNames);
    QString Last = Pick(LastNames);
    // Only the last letter changes: Kowalski becomes Kowalska and Zawadzki becomes Zawadzka, while
    // Nowak stays. Last is a copy, so the list keeps the masculine form.
    if (Woman && Last.endsWith(u"ki"_s))
        Last.back() = u'a';
    return First + u' ' + Last;
}

QString TDemoNames::ArtistName()
{
    // Of ten equal outcomes, two give a Polish band, one an English band starting with "The", one
    // a person with a band, and the other six a person alone.
    switch (Index(10)) {
    case 0:
    case 1: return Pick(BandAdjectives) + u' ' + Pick(BandNouns);
    case 2: return u"The "_s + Pick(EnglishBandWords) + u' ' + Pick(EnglishBandNouns);
    case 3: return PersonName() + u" i "_s + Pick(BandAdjectives) + u' ' + Pick(BandNouns);
    default: return PersonName();
    }
}

// Adjective and noun come from lists of the same gender, as in "Cichy wieczór" or "Cicha noc";
// mixing the lists would give wrong Polish.
QString TDemoNames::PolishPair()
{
    return Chance(50) ? Pick(MasculineAdjectives) + u' ' + Pick(MasculineNouns)
                      : Pick(FeminineAdjectives) + u' ' + Pick(FeminineNouns);
}

QString TDemoNames::EnglishPair()
{
    return Pick(EnglishAdjectives) + u' ' + Pick(EnglishNouns);
}

QString TDemoNames::SongTitle(bool English)
{
    // One roll from 0 to 99 picks the form, and the limits add up. In English 0 to 5 is a pair (6
    // in 100), 6 a bare phrase (1), 7 to 59 a phrase with a pair in brackets (53), and 60 to 99 a
    // pair with "in the" and a noun (40).
    const int Roll = Index(100);
    if (English) {
        if (Roll < 6)
            return EnglishPair();
        if (Roll < 7)
            return Spaced(Pick(EnglishPhrases));
        if (Roll < 60)
            return Spaced(Pick(EnglishPhrases)) + u" ("_s + EnglishPair() + u')';
        return EnglishPair() + u" in the "_s + Pick(EnglishNouns);
    }
    // The limits are the same as for English, but the longer forms differ: 53 in 100 are a pair
    // with a place and 40 a phrase with a pair in brackets. A bare phrase can give only as many
    // titles as Phrases has entries, so it would repeat soonest. Earlier titles are not remembered
    // here, so a title can come up twice.
    if (Roll < 6)
        return PolishPair();
    if (Roll < 7)
        return Spaced(Pick(Phrases));
    if (Roll < 60)
        return PolishPair() + u' ' + Spaced(Pick(Places));
    return Spaced(Pick(Phrases)) + u" ("_s + PolishPair() + u')';
}

// Half of the titles are a plain pair and half a collection: River gives "Best of Rivers", and in
// Polish a place follows "Najlepsze".
QString TDemoNames::AlbumTitle(bool English)
{
    if (English)
        return Index(2) ? EnglishPair() : u"Best of "_s + Pick(EnglishNouns) + u's';
    return Index(2) ? PolishPair() : u"Najlepsze "_s + Spaced(Pick(Places));
}

// A fixed list that draws nothing, so calling it does not change the names that come after.
QStringList TDemoNames::LabelNames()
{
    return {u"Polskie Nagrania"_s, u"Wytwórnia Mazowsze"_s, u"Fonografika"_s,   u"Dźwięki Północy"_s,
            u"Sonic Kraków"_s,     u"Muza Gdańsk"_s,        u"Piraci Records"_s};
}
