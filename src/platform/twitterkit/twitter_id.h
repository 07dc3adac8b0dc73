#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <optional>

namespace velmorant::platform {

/// A Twitter id as the store keys its rows: a positive signed 64-bit value (1 to 2^63-1), written as
/// decimal text without leading zeros. Twitter sends every id in that form; anything else ("00012", 0,
/// a fraction, an exponent, a value past the range) would become a row that no real id ever finds again,
/// so it is refused, never repaired.
class TwitterID
{
public:
    enum class State { absent, valid, malformed };

    /// The id field of an object: "<key>_str" when the object has it (the text is the id; "<key>" is not
    /// consulted), else the number "<key>" read exactly as a whole number, never through a double (the
    /// parser has already made a whole number of "12.0" or "1e3"; a fraction or 2^63 stays none). A
    /// field that is missing or null is absent; one that is present but not an id is malformed.
    static TwitterID read(const QJsonObject &object, QLatin1StringView key = QLatin1StringView("id"));
    /// An id given as text, or as a number read exactly (the elements of an id list).
    static std::optional<qint64> fromValue(const QJsonValue &value);
    static std::optional<qint64> fromText(QStringView text);

    State state() const { return m_state; }
    bool isValid() const { return m_state == State::valid; }
    bool isMalformed() const { return m_state == State::malformed; }
    /// The id; none unless valid.
    std::optional<qint64> value() const;
    /// The id as the store's key text; none unless valid.
    std::optional<QString> text() const;

private:
    State m_state = State::absent;
    qint64 m_value = 0;
};

} // namespace velmorant::platform
