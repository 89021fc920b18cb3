#pragma once

#include <QVariant>

#include <cmath>
#include <compare>

namespace lumbara {

// An amount of whole rupiah. The money boxes take whole rupiah only and the money columns hold
// whole amounts, so the client keeps every amount it compares or adds as an integer: two
// amounts are equal or not, with no tolerance. The columns are double precision; below 2^53
// (sixteen digits, the boxes take fifteen) a double holds each whole amount exactly, so an
// amount goes to the server and comes back unchanged.
class Rupiah
{
public:
    constexpr Rupiah() = default;
    // A whole number is an amount as it is ("Rupiah paid = 75000")...
    constexpr Rupiah(qint64 whole)
        : m_value(whole)
    { }
    constexpr Rupiah(int whole)
        : m_value(whole)
    { }
    // ...a fraction is not: it says how it becomes whole (of()).
    Rupiah(double) = delete;

    // An amount as a column or a sum gives it, to the nearest rupiah (a null is 0).
    static Rupiah of(double amount) { return Rupiah(qint64(std::llround(amount))); }
    static Rupiah of(const QVariant &amount) { return of(amount.toDouble()); }

    constexpr qint64 value() const { return m_value; }
    // As the double precision columns and the reports take it.
    constexpr double toDouble() const { return double(m_value); }

    constexpr auto operator<=>(const Rupiah &) const = default;
    constexpr Rupiah operator+(Rupiah other) const { return Rupiah(m_value + other.m_value); }
    constexpr Rupiah operator-(Rupiah other) const { return Rupiah(m_value - other.m_value); }
    constexpr Rupiah operator-() const { return Rupiah(-m_value); }
    constexpr Rupiah &operator+=(Rupiah other)
    {
        m_value += other.m_value;
        return *this;
    }
    constexpr Rupiah &operator-=(Rupiah other)
    {
        m_value -= other.m_value;
        return *this;
    }

private:
    qint64 m_value = 0;
};

} // namespace lumbara
