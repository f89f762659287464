#pragma once

#include "TestEnv.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"

#include <QByteArray>
#include <QString>

// Program folder with the option lists the fixtures use, and the clock globals freed after
// every test.
class TClocksTest : public TTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies tests/data/clocks/Name into the program folder (as Target when given).
    QString CopyFixture(const QString &Name, const QString &Target = QString());
    static QByteArray Fixture(const QString &Name);
    // Loads both lists from the fixtures.
    void LoadFixtureLists();
};
