// The built-in rows of the fixture: English, then hi and ta.

void addRows(Rows &rows)
{
    add(rows, "Restart now", "अभी फिर से शुरू करें", "இப்போதே மீண்டும் தொடங்கு");
    add(rows, "Everyday apps", "रोज़मर्रा के ऐप", "அன்றாடச் செயலிகள்");
    add(rows, "Not shown any more", "अब नहीं दिखता", "இனி காட்டப்படாது");
}
