/*
 * Checks strictjson::isValid against a table of texts that a strict reader must accept or refuse,
 * then checks that nesting is capped. check_data fills one row per text with its expected verdict,
 * and check runs isValid once per row and compares. depth_data takes its first two rows from
 * strictjson::kMaxDepth, so the test follows the library's cap if that changes. depth builds both
 * an array chain and an object chain of each depth and expects the same verdict for both.
 */
#include "platform/strict_json.h"

#include <QTest>

// Each row is one text and whether a strict reader takes it; the names follow the public JSON
// test suite's kinds (y_: must be accepted, n_: must be refused, i_: ours to decide).
class TestStrictJson : public QObject
{
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        // y and n differ only in the verdict they write, so a row's expectation is set by the
        // helper that adds it, not by its name prefix; every i_ row below goes through n and is
        // expected to be refused.
        const auto y = [](const char *name, const QByteArray &text) {
            QTest::newRow(name) << text << true;
        };
        const auto n = [](const char *name, const QByteArray &text) {
            QTest::newRow(name) << text << false;
        };
        // Accepted.
        y("y_object_empty", "{}");
        y("y_array_empty", "[]");
        y("y_object_basic", "{\"asd\":\"sdf\"}");
        // A repeated key is expected to pass: the verdict covers form only, not whether keys are
        // unique.
        y("y_object_duplicated_key", "{\"a\":\"b\",\"a\":\"c\"}");
        y("y_object_nested", "{\"a\":{\"b\":[1,{\"c\":null}]}}");
        y("y_structure_whitespace_around", " \t\r\n[ 1 , 2 ]\n ");
        y("y_structure_lonely_true", "true");
        y("y_structure_lonely_false", "false");
        y("y_structure_lonely_null", "null");
        y("y_structure_lonely_int", "42");
        y("y_structure_lonely_string", "\"asd\"");
        y("y_number_zero", "[0]");
        // Negative zero is accepted while a leading zero before other digits, as in the rows at
        // 169 and 170, is refused.
        y("y_number_negative_zero", "[-0]");
        y("y_number_real_fraction", "[1.5]");
        y("y_number_real_exponent", "[123e45]");
        y("y_number_real_capital_e_pos_exp", "[1E+2]");
        y("y_number_real_neg_exp", "[1e-2]");
        y("y_number_real_fraction_exponent", "[123.456e78]");
        // This is the largest accepted value; the row at 205, just above it, is refused, so
        // together they pin the upper edge of the range.
        y("y_number_largest_double", "[1.7976931348623157e308]");
        y("y_string_escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]");
        y("y_string_unicode_escape", "[\"\\u0041\\u00e9\\u20AC\"]");
        y("y_string_surrogate_pair", "[\"\\uD834\\uDD1E\"]");
        y("y_string_utf8", "[\"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\"]");
        // Per its name this is the byte-order character inside a string, which is ordinary
        // content; the same bytes before the value are refused at 214.
        y("y_string_nbsp_byte_order_char_inside", "[\"\xef\xbb\xbf\"]");
        y("y_string_del_raw", "[\"\x7f\"]");
        // An escaped NUL is allowed, while a raw NUL inside a string is refused at 186.
        y("y_string_escaped_null", "[\"\\u0000\"]");
        y("y_content_file", "{\n  \"title\": \"Diwali\",\n  \"days\": [1, 2.5, -3e2]\n}\n");

        // Refused: numbers.
        n("n_number_1_dot", "[1.]");
        n("n_number_dot_5", "[.5]");
        n("n_number_1_dot_e5", "[1.e5]");
        n("n_number_leading_zero", "[012]");
        n("n_number_neg_leading_zero", "[-01]");
        n("n_number_plus", "[+1]");
        n("n_number_minus_alone", "[-]");
        n("n_number_exp_no_digits", "[1e]");
        n("n_number_exp_sign_only", "[1e+]");
        n("n_number_hex", "[0x1F]");
        n("n_number_infinity", "[Infinity]");
        n("n_number_nan", "[NaN]");
        n("n_number_minus_space", "[- 1]");
        // Refused: strings.
        n("n_string_escape_x", "[\"\\x41\"]");
        n("n_string_escape_a", "[\"\\a\"]");
        n("n_string_escape_single_quote", "[\"\\'\"]");
        n("n_string_backslash_line_feed", "[\"a\\\nb\"]");
        n("n_string_raw_tab", "[\"a\tb\"]");
        n("n_string_raw_line_feed", "[\"a\nb\"]");
        // The length 7 is given because the text holds a NUL: built from a plain C string,
        // QByteArray stops at the first NUL and the row would only test an unterminated string.
        n("n_string_raw_nul", QByteArray("[\"a\0b\"]", 7));
        n("n_string_raw_unit_separator", "[\"\x1f\"]");
        n("n_string_unicode_short", "[\"\\u12\"]");
        n("n_string_unicode_not_hex", "[\"\\u00g0\"]");
        n("n_string_unterminated", "[\"abc]");
        n("n_string_single_quoted", "['a']");
        // The text ends right after the backslash, so the reader must notice the end of input
        // while it is inside an escape.
        n("n_string_escape_at_end", "[\"\\");
        n("n_object_unquoted_key", "{a:1}");
        // Refused: bytes that are not UTF-8.
        n("n_string_invalid_utf8", "[\"\xff\"]");
        n("n_string_overlong_utf8", "[\"\xc0\xaf\"]");
        n("n_string_utf8_surrogate", "[\"\xed\xa0\x80\"]");
        n("n_string_truncated_utf8", "[\"\xe2\x82\"]");
        n("n_string_beyond_unicode", "[\"\xf4\x90\x80\x80\"]");
        // Ours to decide: a number past a double's range either way is refused (the app cannot
        // read it).
        n("i_number_huge_exp", "[0.4e00669999999999999999999999999999999]");
        n("i_number_real_pos_overflow", "[123123e100000]");
        n("i_number_real_neg_overflow", "[-123123e100000]");
        n("i_number_double_past_largest", "[1.8e308]");
        // The limit holds downwards too: a tiny magnitude is refused, not rounded to zero.
        n("i_number_double_huge_neg_exp", "[123.456e-789]");
        // No brackets here, so the range check also applies to a bare top-level number.
        n("i_number_overflow_found_by_fuzzing", "11889999998e89111");
        // Ours to decide: an escaped lone surrogate is refused.
        n("i_string_lone_high_surrogate", "[\"\\uD800\"]");
        n("i_string_lone_low_surrogate", "[\"\\uDC00\"]");
        n("i_string_high_then_text", "[\"\\uD800abc\"]");
        n("i_string_two_high_surrogates", "[\"\\uD800\\uD800\"]");
        // Ours to decide: the content files carry no byte-order mark, so none is taken.
        n("i_structure_bom_object", "\xef\xbb\xbf{}");
        n("n_structure_two_boms", "\xef\xbb\xbf\xef\xbb\xbf{}");
        n("n_structure_bom_no_data", "\xef\xbb\xbf");
        // Refused: structure.
        n("n_structure_empty", "");
        n("n_structure_whitespace_only", " \n");
        n("n_array_trailing_comma", "[1,]");
        n("n_array_leading_comma", "[,1]");
        n("n_array_double_comma", "[1,,2]");
        n("n_array_missing_comma", "[1 2]");
        n("n_object_trailing_comma", "{\"a\":1,}");
        n("n_object_missing_colon", "{\"a\" 1}");
        n("n_object_missing_value", "{\"a\":}");
        n("n_object_non_string_key", "{1:1}");
        n("n_array_unclosed", "[1");
        n("n_array_unclosed_nested", "[[1]");
        n("n_object_unclosed", "{\"a\":1");
        n("n_structure_close_only", "]");
        n("n_structure_mismatched", "[}");
        n("n_structure_two_values", "[] []");
        n("n_structure_trailing_garbage", "{}x");
        n("n_structure_comment", "[1] // c");
        n("n_incomplete_true", "[tru]");
        n("n_capitalized_true", "[True]");
        // Only the four whitespace characters used at 142 separate tokens; a vertical tab is
        // refused.
        n("n_structure_vertical_tab_space", "[\v1]");
        // The literal is split in two because "\xa0" followed directly by "1" would be read as one
        // longer hex escape; adjacent literals are joined after the escapes are read.
        n("n_structure_nbsp_space", "[\xc2\xa0"
                                    "1]");
    }
    void check()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(strictjson::isValid(text), valid);
    }

    // Hostile nesting is refused past the cap without exhausting the stack.
    void depth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("valid");
        // The first two rows check both sides of the cap.
        QTest::newRow("at the cap") << strictjson::kMaxDepth << true;
        QTest::newRow("one past the cap") << strictjson::kMaxDepth + 1 << false;
        // Far beyond the cap, so the reader must refuse without descending one level per
        // character.
        QTest::newRow("a million deep") << 1000000 << false;
    }
    void depth()
    {
        QFETCH(int, depth);
        QFETCH(bool, valid);
        // For depth 2 this is "[[]]".
        const QByteArray lists = QByteArray(depth, '[') + QByteArray(depth, ']');
        QCOMPARE(strictjson::isValid(lists), valid);
        // Each level opens one object with a key; for depth 2 the result is {"a":{"a":0}}, since
        // the 0 is placed innermost and all braces close after it.
        QByteArray objects;
        for (int i = 0; i < depth; ++i) {
            objects += "{\"a\":";
        }
        objects += "0" + QByteArray(depth, '}');
        QCOMPARE(strictjson::isValid(objects), valid);
    }
};

// Only a pure function is tested, so no application object is created.
QTEST_APPLESS_MAIN(TestStrictJson)
#include "test_strict_json.moc"
