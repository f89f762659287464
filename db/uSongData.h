#pragma once

#include "db/uDBSong.h"

#include <QString>

#include <functional>

// The song object of generation, day playlists and import: the library song's content with
// names where the user sees them. Copyable; holds no reference into the library.
class TBaseSong
{
public:
    virtual ~TBaseSong() = default;
    virtual void SetFileName(const QString &Text) { FileName = Text; }
    virtual void SetPlayTime(int Ms) { PlayTime = Ms; }

    QString Category = QStringLiteral("1");
    int Song_Id = -1;
    QString Title;
    int Art_Id = -1;
    int Album_Id = -1;
    QString Info;
    int Label1_Id = -1;
    int Label2_Id = -1;
    int TypeId = -1;
    int TempoId = -1;
    int TempoInId = -1;
    int TempoOutId = -1;
    int VocalId = -1;
    int AtmosphereId = -1;
    int LanguageId = -1;
    int Year = -1;
    int PlayTime = -1;
    int FadeIn = -1;
    int FadeOut = -1;
    int Mix = -1;
    int Intro = -1;
    int Outro = -1;
    int NBegin = -1;
    int NEnd = -1;
    QString Compress;
    int Frequency = -1;
    int Mode = 0;
    QString Quality;
    QString Code;
    QString FileName;
    QString Path;
    QString Producer;
    QString Composer;
    QString Author;
    QString Company;
    int PublYear = -1;
    int TimeRest = -1;
    int FreqGroup = -1;
    int TimeRest3 = -1;
    int TimeRest2 = -1;
};

class TSongData : public TBaseSong
{
public:
    // Offered a text that is too long; may shorten Text (the import asks the user).
    using TTextLengthCallback = std::function<void(const QString &Caption, QString &Text, int Limit)>;
    static constexpr int MaxTextLength = 200;

    // Characteristic names from their ids and the category name from the category id.
    void UpdateDisplayTexts();
    // Texts over MaxTextLength go to Callback; without one they are cut.
    void CheckTextLengths(const TTextLengthCallback &Callback = {});

    QString ArtName;
    QString AlbumTitle;
    QString TempoBPM;
    QString TypeStr;
    QString TempoStr;
    QString TempoInStr;
    QString TempoOutStr;
    QString VocalStr;
    QString AtmosphereStr;
    QString LanguageStr;
    QString CategoryName;
    TAddFields AddFields;
    int FullPlayTime = -1;
};

// Fills Data from a library song (the caller holds the library lock): copies names and
// details, turns unset cue points into 0 and shortens the play time to the span between the
// new beginning and the new end when that span is shorter.
void FillSongDataFromDBSong(TSongData &Data, const TDBSong &Song);
