// The strict readings of the values typed into the note duration and
// velocity dialogs.
#include "pianoroll/NoteValueParsing.h"

#include <QTest>

// A test column needs its type known to Qt's meta-type system. std::optional is declared here so a
// row can hold "no value" as its expected result.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestNoteValueParsing : public QObject {
    Q_OBJECT

private slots:
    void duration_data()
    {
        // A default-constructed optional in the value column means that the text is refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("the dialog's default") << "0.250" << std::optional<double>(0.25);
        QTest::newRow("whole seconds") << "2" << std::optional<double>(2);
        // The parser checks the form of the number and its sign. A minimum note length is not its
        // concern.
        QTest::newRow("below the minimum is still read") << "0.010" << std::optional<double>(0.01);
        QTest::newRow("no leading digit") << ".5" << std::optional<double>(0.5);
        QTest::newRow("no digit after the point") << "5." << std::optional<double>(5);
        QTest::newRow("plus sign") << "+1.5" << std::optional<double>(1.5);
        // Zero is well formed but not positive, so it is refused like a negative number.
        QTest::newRow("zero") << "0" << std::optional<double>();
        QTest::newRow("negative") << "-0.5" << std::optional<double>();
        QTest::newRow("a word") << "abc" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("leading space") << " 0.5" << std::optional<double>();
        QTest::newRow("trailing space") << "0.5 " << std::optional<double>();
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        QTest::newRow("not a number") << "nan" << std::optional<double>();
        QTest::newRow("overflowing exponent") << "1e999" << std::optional<double>();
        // 1e-2 would be a perfectly usable 0.01, so it is the exponent notation itself that is
        // refused and not just values that overflow.
        QTest::newRow("exponent") << "1e-2" << std::optional<double>();
        // This text is digits from end to end and passes any check of its form. 400 nines exceed
        // the largest double, about 1.8e308, so a separate test for a finite result has to catch
        // it.
        QTest::newRow("too many digits to be finite") << QString(400, u'9') << std::optional<double>();
        QTest::newRow("decimal comma") << "0,5" << std::optional<double>();
        QTest::newRow("two points") << "1.2.3" << std::optional<double>();
        QTest::newRow("a point alone") << "." << std::optional<double>();
        // An Arabic-Indic digit one. Unicode classes it as a digit, so a check with QChar::isDigit
        // would let it through.
        QTest::newRow("other digits") << QStringLiteral("\u0661") << std::optional<double>();
        QTest::newRow("hexadecimal") << "0x10" << std::optional<double>();
    }
    void duration()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        QCOMPARE(parsePositiveDecimal(text), value);
    }

    void velocity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("value");
        QTest::newRow("the dialog's default") << "96" << std::optional<int>(96);
        // 1 and 127 are accepted, and 0 and 128 refused, so both bounds are inclusive.
        QTest::newRow("lowest") << "1" << std::optional<int>(1);
        QTest::newRow("highest") << "127" << std::optional<int>(127);
        QTest::newRow("plus sign") << "+100" << std::optional<int>(100);
        QTest::newRow("leading zeros") << "007" << std::optional<int>(7);
        QTest::newRow("above the range") << "128" << std::optional<int>();
        QTest::newRow("zero") << "0" << std::optional<int>();
        // Dropping the sign would turn this into 5, which lies in the range.
        QTest::newRow("minus sign, in range once negated") << "-5" << std::optional<int>();
        QTest::newRow("leading space") << " 96" << std::optional<int>();
        QTest::newRow("trailing space") << "96 " << std::optional<int>();
        QTest::newRow("a fraction") << "96.0" << std::optional<int>();
        // The value would be 100, inside the range, so the refusal concerns the notation.
        QTest::newRow("exponent") << "1e2" << std::optional<int>();
        QTest::newRow("infinity") << "inf" << std::optional<int>();
        QTest::newRow("not a number") << "nan" << std::optional<int>();
        QTest::newRow("sign alone") << "+" << std::optional<int>();
        QTest::newRow("empty") << "" << std::optional<int>();
        // Twenty digits do not fit an int. The reading has to notice the overflow and not wrap
        // around into the range.
        QTest::newRow("beyond int") << "99999999999999999999" << std::optional<int>();
        // These are the digits 9 and 6 in Arabic-Indic form, so the value would be in range if
        // they were read as digits.
        QTest::newRow("other digits") << QStringLiteral("\u0669\u0666") << std::optional<int>();
    }
    void velocity()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, value);
        // The range is passed by the caller and is not built into the parser.
        QCOMPARE(parseWholeNumber(text, 1, 127), value);
    }
};

QTEST_GUILESS_MAIN(TestNoteValueParsing)
#include "tst_noteeditcommands_valueparsing.moc"
