#pragma once

#include <QString>
#include <exception>

// The program's error: raised where a routine "raises an error" and caught by whoever shows or
// logs it. The text is the user-facing (Polish) message.
class EArError : public std::exception
{
public:
    explicit EArError(QString Message) : FMessage(std::move(Message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
