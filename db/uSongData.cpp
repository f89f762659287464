/*
 * Turns a library song into a standalone song object and derives the texts shown for it.
 * FillSongDataFromDBSong copies ids but not the names belonging to them, so UpdateDisplayTexts has
 * to run after it, and again whenever an id changes. CheckTextLengths works on the object's own
 * texts and needs neither.
 */
#include "db/uSongData.h"

#include "core/uArUtils.h"
#include "rules/uArOptions.h"

void TSongData::UpdateDisplayTexts()
{
    TypeStr = CharOptionNameOrEmpty(TCharKind::Type, TypeId);
    AtmosphereStr = CharOptionNameOrEmpty(TCharKind::Atmosphere, AtmosphereId);
    LanguageStr = CharOptionNameOrEmpty(TCharKind::Language, LanguageId);
    TempoStr = CharOptionNameOrEmpty(TCharKind::Tempo, TempoId);
    TempoInStr = CharOptionNameOrEmpty(TCharKind::Tempo, TempoInId);
    TempoOutStr = CharOptionNameOrEmpty(TCharKind::Tempo, TempoOutId);
    VocalStr = CharOptionNameOrEmpty(TCharKind::Vocal, VocalId);
    // Cleared first, so an empty category or absent options leave no earlier name behind.
    CategoryName.clear();
    bool Ok = false;
    const int CategoryId = Category.toInt(&Ok);
    // "12" is looked up as 12; a category that is not a number is looked up as -1.
    if (!Category.isEmpty() && ArOptions)
        CategoryName = ArOptions->Categories().NameOf(Ok ? CategoryId : -1);
}

void TSongData::CheckTextLengths(const TTextLengthCallback &Callback)
{
    // Pointers to the members, so a cut or a callback's change lands in this object.
    const std::pair<QString, QString *> Texts[] = {
        {QStringLiteral("Wykonawca"), &ArtName},    {QStringLiteral("Album"), &AlbumTitle},
        {QStringLiteral("Tytuł"), &Title},          {QStringLiteral("Jakość"), &Quality},
        {QStringLiteral("Kompresja"), &Compress},   {QStringLiteral("Ścieżka"), &Path},
        {QStringLiteral("Nazwa pliku"), &FileName}, {QStringLiteral("Kod"), &Code},
    };
    for (const auto &[Caption, Text] : Texts) {
        // Exactly 200 UTF-16 units pass; the callback's result is not measured again.
        if (Text->size() <= MaxTextLength)
            continue;
        if (Callback)
            Callback(Caption, *Text, MaxTextLength);
        else
            Text->truncate(MaxTextLength);
    }
}

namespace {
int ZeroIfUnset(int Value)
{
    return Value == -1 ? 0 : Value;
}
} // namespace

void FillSongDataFromDBSong(TSongData &Data, const TDBSong &Song)
{
    Data.Title = Song.Title;
    Data.Art_Id = Song.Art_Id;
    Data.ArtName = Song.Art_Name;
    Data.Category = Song.Category;
    Data.AlbumTitle = Song.Album_Title;
    // FullPlayTime keeps the whole length, while PlayTime may be shortened below.
    Data.SetPlayTime(Song.Song_Time);
    Data.FullPlayTime = Song.Song_Time;

    Data.FadeIn = ZeroIfUnset(Song.Cues.FadeIn);
    Data.FadeOut = ZeroIfUnset(Song.Cues.FadeOut);
    Data.NBegin = ZeroIfUnset(Song.Cues.NBegin);
    Data.NEnd = ZeroIfUnset(Song.Cues.NEnd);
    // Needs the cue points already turned to 0 and PlayTime already set. With a beginning of 5000,
    // an end of 185000 and a length of 200000, PlayTime becomes 180000. An unset end makes the
    // span zero or negative, and the full length stays.
    const int Span = Data.NEnd - Data.NBegin;
    if (Span > 0 && Span < Data.PlayTime)
        Data.SetPlayTime(Span);
    Data.Mix = ZeroIfUnset(Song.Cues.Mix);
    Data.Outro = ZeroIfUnset(Song.Cues.Outro);
    Data.Intro = ZeroIfUnset(Song.Cues.Intro);

    Data.Composer = Song.ZAIKS.Composer;
    Data.Company = Song.ZAIKS.Company;
    Data.Author = Song.ZAIKS.Author;
    Data.Producer = Song.ZAIKS.Producer;
    Data.PublYear = Song.ZAIKS.PublYear;
    Data.Compress = Song.Details.Compress;
    Data.Frequency = Song.Details.Frequency;
    Data.Quality = Song.Details.Quality;
    Data.Code = Song.Details.Code;
    Data.Path = Song.Details.Path;
    Data.SetFileName(Song.Details.FileName);
    Data.Mode = Song.Details.Mode;

    Data.TypeId = Song.Chars.TypeId;
    Data.TempoId = Song.Chars.TempoId;
    Data.TempoInId = Song.Chars.TempoInId;
    Data.TempoOutId = Song.Chars.TempoOutId;
    Data.LanguageId = Song.Chars.LanguageId;
    Data.AtmosphereId = Song.Chars.AtmosphereId;
    Data.VocalId = Song.Chars.VocalId;
    // Without additional fields in Song, Data keeps those it had.
    if (Song.AddFields())
        Data.AddFields = *Song.AddFields();
    Data.Song_Id = Song.Id;
}
