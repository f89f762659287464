#pragma once

#include <QString>

#include <functional>

using TBenchReport = std::function<void(const QString &What, double Seconds, const QString &Limit)>;

// Reading hostile rule and clock files: deeply nested tags once made every reader quadratic.
void BenchDeepXml(const TBenchReport &Report);
