/*
 * Tests the reply helpers in the reply namespace that turn JSON values into text, numbers and
 * flags, and that check raw bytes before parsing. parseJson and readJson produce optional values
 * that the other helpers take. The data-driven rows list an input string and the result expected
 * from textForm, decodeUtf8, integer or integerWithin.
 */
#include "platform/reply_reader.h"

#include <QTest>

class TestReplyReader : public QObject
{
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("string as it is") << "\"héllo \\\"x\\\"\""
                                         << "héllo \"x\"";
        QTest::newRow("integer") << "42"
                                 << "42";
        QTest::newRow("negative integer") << "-7"
                                          << "-7";
        // A real with no fractional part prints as an integer, so 12.0 gives "12".
        QTest::newRow("integral real has no fraction") << "12.0"
                                                       << "12";
        QTest::newRow("fraction, shortest") << "12.5"
                                            << "12.5";
        // Reals print in their shortest form: 0.1 stays "0.1" instead of showing the binary
        // rounding error.
        QTest::newRow("tenth stays short") << "0.1"
                                           << "0.1";
        // This value is 2^53 + 1, which a double cannot hold exactly, so the digits survive only
        // if the parser keeps the integer intact.
        QTest::newRow("big integer keeps its digits") << "9007199254740993"
                                                      << "9007199254740993";
        // A large exponent keeps exponent form with an explicit sign rather than printing 301
        // digits.
        QTest::newRow("exponent") << "1e300"
                                  << "1e+300";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("null") << "null"
                              << "null";
        // Objects and arrays are re-serialised compactly, so any whitespace in the input is
        // dropped.
        QTest::newRow("object compact") << "{ \"a\" : 1, \"b\" : [1, 2] }"
                                        << "{\"a\":1,\"b\":[1,2]}";
        QTest::newRow("list compact") << "[ \"x\", null ]"
                                      << "[\"x\",null]";
    }
    void textForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        const auto value = reply::parseJson(json);
        QVERIFY(value.has_value());
        QCOMPARE(reply::textForm(*value), text);
    }

    void missingMemberReadsAsNull()
    {
        // A member that is missing reads as undefined, and textForm prints it as "null".
        // optionalText, by contrast, gives an empty string for an explicit null.
        QCOMPARE(reply::textForm(QJsonObject{}.value("x")), QStringLiteral("null"));
        QCOMPARE(reply::optionalText(QJsonObject{{"x", QJsonValue::Null}}, "x"), QString());
    }

    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("{}") << true;
        QTest::newRow("devanagari") << QByteArray("\xe0\xa4\xb9") << true;
        // Decoding is strict: malformed bytes make the result empty instead of being replaced by
        // U+FFFD.
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
        QTest::newRow("truncated sequence") << QByteArray("\xe0\xa4") << false;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("latin-1 e acute") << QByteArray("caf\xe9") << false;
    }
    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(reply::decodeUtf8(bytes).has_value(), valid);
    }

    void readJsonAcceptsBomAndScalars()
    {
        // A leading UTF-8 byte-order mark is skipped before parsing.
        QCOMPARE(reply::readJson("\xef\xbb\xbf{\"a\":1}")->toObject().value("a").toInt(), 1);
        QCOMPARE(reply::readJson("\"x\"")->toString(), QStringLiteral("x"));
        QVERIFY(!reply::readJson("{\"a\":1").has_value());
        QVERIFY(!reply::readJson("").has_value());
        // Trailing content after a complete value, as in "1 2", rejects the whole input, and so
        // does empty input.
        QVERIFY(!reply::readJson("1 2").has_value());
    }

    void integerCut_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << "491450" << true << qint64(491450);
        // Reals are truncated toward zero, not rounded: 3.9 gives 3 and -3.9 gives -3.
        QTest::newRow("real is cut") << "3.9" << true << qint64(3);
        QTest::newRow("negative real is cut toward zero") << "-3.9" << true << qint64(-3);
        // A string holding digits counts as a number. Other strings, bools and null give no value.
        QTest::newRow("numeric text") << "\"12\"" << true << qint64(12);
        QTest::newRow("word") << "\"abc\"" << false << qint64(0);
        QTest::newRow("bool") << "true" << false << qint64(0);
        QTest::newRow("null") << "null" << false << qint64(0);
    }
    void integerCut()
    {
        QFETCH(QString, json);
        QFETCH(bool, present);
        QFETCH(qint64, value);
        const auto result = reply::integer(*reply::parseJson(json));
        QCOMPARE(result.has_value(), present);
        if (present) {
            QCOMPARE(*result, value);
        }
    }

    void integerWithinRange_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("present");
        QTest::newRow("inside") << "1000" << true;
        // Both bounds are inclusive: 0 and 1000000 pass, while -1 and 1000001 fail.
        QTest::newRow("low edge") << "0" << true;
        QTest::newRow("high edge") << "1000000" << true;
        QTest::newRow("below") << "-1" << false;
        QTest::newRow("above") << "1000001" << false;
        // The largest signed 64-bit integer and 9.2e18 read as a real must both come out as out of
        // range without overflowing on the way.
        QTest::newRow("largest signed 64-bit") << "9223372036854775807" << false;
        QTest::newRow("near 9.2e18 as a real") << "9.2e18" << false;
        QTest::newRow("not a number") << "\"x\"" << false;
    }
    void integerWithinRange()
    {
        QFETCH(QString, json);
        QFETCH(bool, present);
        const auto value = *reply::parseJson(json);
        QCOMPARE(reply::integerWithin(value, 0, 1000000).has_value(), present);
    }

    void isTrueOnlyForJsonTrue()
    {
        // Only the JSON boolean true counts. The string "true" and the number 1 do not.
        QVERIFY(reply::isTrue(QJsonValue(true)));
        QVERIFY(!reply::isTrue(QJsonValue(QStringLiteral("true"))));
        QVERIFY(!reply::isTrue(QJsonValue(1)));
    }
};

QTEST_GUILESS_MAIN(TestReplyReader)
#include "test_reply_reader.moc"
