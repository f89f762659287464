#pragma once

#include <QString>
#include <QStringList>

// The information text of a gap is edited as lines and stored as one attribute. With the
// service category the lines are commands read one after another, each followed by a blank;
// otherwise several lines are kept as a comma list whose items are quoted where needed.
QString EncodeBlankInfo(const QStringList &Lines, bool Service);
QStringList DecodeBlankInfo(const QString &Text, bool Service);
