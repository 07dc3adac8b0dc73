#pragma once

namespace velmorant::platform {

/// The text of one SQL statement or script, fixed when the program is compiled. Statements are never put
/// together from runtime text: table and column names are part of the code and every value reaches SQLite
/// as a bound parameter. The constructor is consteval, so a string built at run time does not compile.
class Sql
{
public:
    consteval Sql(const char *text)
        : m_text(text)
    {
    }

    constexpr const char *text() const { return m_text; }

private:
    const char *m_text;
};

} // namespace velmorant::platform
