#pragma once

#include "TestEnv.h"

#include "core/uArUtils.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"

// A program folder with a small set of characteristics and categories in the program-wide
// rule objects, as the import and synchronisation find them after start-up.
class TSongFilesEnv : public TTestEnv
{
protected:
    static constexpr int DefaultSongGroup = 7;

    void SetUp() override
    {
        TTestEnv::SetUp();
        InitArOptions();
        InitArAdditionalFields();
        AddOption(TCharKind::Type, 1, u"Ballada"_qs);
        AddOption(TCharKind::Atmosphere, 30, u"Spokojny"_qs);
        AddOption(TCharKind::Tempo, 10, u"Wolne"_qs);
        AddOption(TCharKind::Tempo, 11, u"Szybkie"_qs);
        AddOption(TCharKind::Vocal, 20, u"Męski"_qs);
        AddOption(TCharKind::Language, 40, u"Polski"_qs);
        AddCategory(1, u"Muzyka"_qs);
        AddCategory(5, u"Jingle"_qs);
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArFreqGroups->SetDefSongGr(DefaultSongGroup);
    }

    void TearDown() override
    {
        // Dropped without saving: nothing of the test's rules should reach a file.
        SetCharOptionLists(nullptr);
        ArOptions.reset();
        ArAdditionalFields.reset();
        ArFreqGroups.reset();
        TTestEnv::TearDown();
    }

    static void AddOption(TCharKind Kind, int Id, const QString &Name)
    {
        ArOptions->Options(Kind)->Add(Id, Name);
        if (Id > ArOptions->GetLastId(Kind))
            ArOptions->SetLastId(Kind, Id);
    }

    static void AddCategory(int Id, const QString &Name)
    {
        TArSongCat Cat;
        Cat.id = Id;
        Cat.name = Name;
        ArOptions->Categories().AddCategory(Cat);
    }
};
