/*
 * Checks the button texts of Qt's own file dialog once the Polish translation is installed, and
 * that a second playlist window takes over the splitter sizes of one already destroyed.
 */
#include "TestEnv.h"

#include "playlists/uResultModel.h"
#include "ui/playlists/uResultForm.h"
#include "ui/startup/uAppDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

using namespace Qt::StringLiterals;

using WindowSettingsTest = TTestEnv;

// Qt's own dialogs speak the program's language once its translation is loaded at start.
TEST_F(WindowSettingsTest, QtsOwnDialogsSpeakPolish)
{
    ASSERT_TRUE(InstallPolishQtTexts()) << "Qt's Polish translation (qt6-translations-l10n) is missing";
    QFileDialog Dialog(nullptr, u"Zapisz play listę"_s);
    // A native dialog would have no Qt button box for findChild() to return.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *Buttons = Dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(Buttons, nullptr);
    ASSERT_NE(Buttons->button(QDialogButtonBox::Save), nullptr);
    // The mnemonic mark is stripped, so "&Zapisz" compares equal to "Zapisz".
    EXPECT_EQ(Buttons->button(QDialogButtonBox::Save)->text().remove(u'&'), u"Zapisz"_s);
    EXPECT_EQ(Buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Anuluj"_s);
}

// The sizes the user gives the list, its findings and the summary come back with the window.
TEST_F(WindowSettingsTest, ThePlaylistPanelsKeepTheirSizes)
{
    TResultModel Model;
    QList<int> Side;
    {
        TResultForm Form(Model);
        Form.resize(1200, 700);
        Form.SetSideWidget(new QLabel(u"Podsumowanie"_s));
        Form.show();
        Form.splSide->setSizes({700, 500});
        Side = Form.splSide->sizes();
        ASSERT_EQ(Side.size(), 2);
        // The splitter fits 700 and 500 into 1200 pixels less its handle, so a few pixels may be
        // lost.
        EXPECT_NEAR(Side.at(1), 500, 10);
    }
    TResultForm Again(Model);
    // Same size as the first window, so the restored sizes can match exactly.
    Again.resize(1200, 700);
    Again.SetSideWidget(new QLabel(u"Podsumowanie"_s));
    Again.show();
    EXPECT_EQ(Again.splSide->sizes(), Side);
}
