// Values read out of site answers and playlists, and the AES values of the sites.
#include <gtest/gtest.h>

#include "engine/pages/text_extract.h"
#include "engine/playlist/aes_values.h"
#include "engine/playlist/hls_playlist.h"
#include "engine/playlist/subtitles.h"
#include "support/aes_encrypt.h"

using namespace engine;

namespace {

// On a hit the value is trimmed and `pos` moves past the end marker. On any miss the value is
// empty and `pos` resets to 0. For example, in `a=[ x ];b=[y]` the `]` at index 6 gives `pos` 8,
// and from 8 the `]` at 12 gives 14.
TEST(Between, FindsTheValueAndMovesPastIt) {
  struct Case {
    const char* name;
    QByteArray text, start, end;
    qsizetype pos;
    QByteArray value;
    qsizetype posAfter;
  };
  const Case cases[] = {
      {"first match, trimmed", "a=[ x ];b=[y]", "[", "]", 0, "x", 8},
      {"from a later position", "a=[ x ];b=[y]", "[", "]", 8, "y", 14},
      {"end marker only before the start", "]x[", "[", "]", 1, "", 0},
      {"start missing", "abc", "[", "]", 1, "", 0},
      {"position past the end", "[x]", "[", "]", 99, "", 0},
      {"empty markers are found nowhere", "abc", "", "", 1, "", 0},
      {"control characters trimmed", "<u>\r\n\thttp://a/b \r\n</u>", "<u>", "</u>", 1, "http://a/b", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qsizetype pos = c.pos;
    // `pos` is both input and output, so it is copied before the call and compared after.
    EXPECT_EQ(Between(c.text, c.start, c.end, pos), c.value);
    EXPECT_EQ(pos, c.posAfter);
  }
}

TEST(Extractors, ReadTheSitesAnswers) {
  // Escaped slashes are restored in the value, but `<\/u>` does not count as an end marker, so the
  // first match runs on to the real `</u>`.
  EXPECT_EQ(BetweenSlashFixed(R"({"url":"http:\/\/a\/b.flv"})", "\"url\":\"", "\""), "http://a/b.flv");
  EXPECT_EQ(AllBetweenSlashFixed("<u>1<\\/u><u>2</u>x<u>3</u>", "<u>", "</u>"),
            (QList<QByteArray>{"1</u><u>2", "3"}));
  // Entries outside the sections come first and those inside `backup_url` after, with `]]>`
  // removed.
  EXPECT_EQ(AllBetweenInSections("<url>a</url><backup_url><url>b]]></url></backup_url><url>c</url>",
                                 "<url>", "</url>"),
            (QList<QByteArray>{"a", "c", "b"}));
  // Items are trimmed and blank ones skipped before indexing from zero. In `a||b|| ||c` split on
  // `||` that leaves a, b, c, so index 2 is `c`, and an index past the end gives empty.
  EXPECT_EQ(NthItem(" a| |b |c", "|", 1), "b");
  EXPECT_EQ(NthItem("a|b", "|", 5), "");
  EXPECT_EQ(NthItem("a||b|| ||c", "||", 2), "c");
  // The cut is at the last `/` before the query, so the `/y` inside the query is ignored.
  EXPECT_EQ(AddressBase("http://h/p/q/list.m3u8?x=/y"), "http://h/p/q/");
  EXPECT_EQ(AfterToEnd("a&xfsize=123 ", "&xfsize="), "123");
  EXPECT_EQ(RtmpHost("play rtmpe://host:1935/app/x"), "rtmpe://host:1935");
  EXPECT_EQ(JsonString(R"({"fileid":"ab12","x":1})", "fileid"), "ab12");
  EXPECT_EQ(JsonArray(R"({"su":["a","b"]})", "su"), R"("a","b")");
  // The tag is matched regardless of case and its CDATA wrapper removed.
  EXPECT_EQ(XmlElement("<Root><URL><![CDATA[http://a/1.flv]]></url></Root>", "url"), "http://a/1.flv");
  EXPECT_EQ(DurlList("<durl><![CDATA[ x ]]></durl><durl> </durl><durl>y</durl>"),
            (QList<QByteArray>{"x", "y"}));
  EXPECT_EQ(OrderedDurl("<durl><order>2</order><url><![CDATA[two]]></url></durl>", 2), "two");
  EXPECT_EQ(ResponseRecordAddresses("<$>\n<X>1\n <U>http://a\n<U>http://b\n<&><$>\n<U>\n<&><$>\n<U>c"),
            (QList<QByteArray>{"http://a"}));
  EXPECT_EQ(CaseFreeSection("<A>x<B> v </C>", "<a>", "<b>", "</c>"), "v");
  // The error key is matched in upper case here.
  EXPECT_TRUE(HoldsError("{\"ERROR\":1}"));
}

// The last block is dropped whole when its final byte is 0, or n ≤ 16 with its last n bytes all n.
TEST(AesValues, TheLastBlockRule) {
  const QByteArray key = "short";  // padded with zero bytes to 16
  const QByteArray first(16, 'A');
  struct Case {
    const char* name;
    QByteArray last;
    bool dropped;
  };
  const Case cases[] = {
      {"final byte 0", QByteArray(15, 'x') + '\0', true},
      {"four fours", QByteArray(12, 'x') + QByteArray(4, '\x04'), true},
      {"sixteen sixteens", QByteArray(16, '\x10'), true},
      {"a four among others", QByteArray(12, 'x') + "\x03\x04\x04\x04", false},
      {"final byte above 16", QByteArray(15, 'x') + '\x11', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray fullKey = key;
    // The test pads the key itself for encryption, while `AesDecryptText` is handed the short key.
    fullKey.append(16 - key.size(), '\0');
    const QByteArray hex = testing_support::AesEncrypt(EVP_aes_128_ecb(), first + c.last, fullKey).toHex();
    EXPECT_EQ(AesDecryptText(hex, key, AesKeyKind::Aes128), c.dropped ? first : first + c.last);
  }
  // A two-byte ciphertext, not a whole block, throws `AesError`.
  EXPECT_THROW(AesDecryptText("00ff", key, AesKeyKind::Aes128), AesError);
}

TEST(HlsPlaylistReader, ResolvesAddressesAndReadsKeyLines) {
  // Segment addresses resolve against the base: relative ones join it, `/root/...` joins its host,
  // and absolute ones stay. The quoted URI keeps its comma.
  const HlsPlaylist playlist = ReadPlaylist(
      "#EXTM3U\r\n#EXT-X-MEDIA-SEQUENCE:41\r\n#EXTINF:2,\r\nseg0.ts\r\n"
      "#EXT-X-KEY:METHOD=AES-128,URI=\"/keys/k,1.bin\",IV=0X0F\r\n#EXTINF:2,\r\n/root/seg1.ts\r\n"
      "#EXT-X-KEY:METHOD=NONE\r\n#EXTINF:2,\r\nhttps://cdn/seg2.ts\r\n",
      "http://h:8/a/b/");
  ASSERT_TRUE(playlist.isMedia);
  ASSERT_EQ(playlist.segments.size(), 3);
  EXPECT_EQ(playlist.segments[0].address, "http://h:8/a/b/seg0.ts");
  EXPECT_EQ(playlist.segments[1].address, "http://h:8/root/seg1.ts");
  EXPECT_EQ(playlist.segments[2].address, "https://cdn/seg2.ts");
  EXPECT_EQ(playlist.segments[1].encryption.method, HlsEncryption::Method::Aes128);
  EXPECT_EQ(playlist.segments[1].encryption.keyAddress, "http://h:8/keys/k,1.bin");
  EXPECT_EQ(SegmentIv(playlist.segments[1]), QByteArray(15, '\0') + '\x0f');
  // Without an IV attribute the segment number gives the IV, so media sequence 41 yields final
  // byte 0x29.
  EXPECT_EQ(SegmentIv(playlist.segments[0]), QByteArray(15, '\0') + '\x29');  // sequence 41
  EXPECT_EQ(playlist.segments[2].encryption.method, HlsEncryption::Method::None);

  // A master playlist is not media, and its last listed variant is resolved against the base.
  const HlsPlaylist master = ReadPlaylist("#EXTM3U\n#EXT-X-STREAM-INF:B=1\nlo.m3u8\nhi.m3u8\n", "http://h/");
  EXPECT_FALSE(master.isMedia);
  EXPECT_EQ(master.lastVariant, "http://h/hi.m3u8");
}

// Byte ranges go on after the previous range of the same resource; a map takes the key in force
// and the next segment's number; what cannot be followed is named, not guessed.
TEST(HlsPlaylistReader, ReadsRangesAndMaps) {
  // `1000@800` gives offset 800. The next bare `500` on the same resource continues at 1800, while
  // `other.mp4` starts at 0. The first map serves the first three segments and `init2.mp4` serves
  // the last.
  const HlsPlaylist playlist = ReadPlaylist(
      "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:5\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n"
      "#EXT-X-MAP:URI=\"all.mp4\",BYTERANGE=\"800@0\"\n"
      "#EXTINF:2,\n#EXT-X-BYTERANGE:1000@800\nall.mp4\n"
      "#EXTINF:2,\n#EXT-X-BYTERANGE:500\nall.mp4\n"
      "#EXTINF:2,\n#EXT-X-BYTERANGE:300\nother.mp4\n"
      "#EXT-X-MAP:URI=\"init2.mp4\"\n#EXTINF:2,\nplain.m4s\n",
      "http://h/");
  ASSERT_EQ(playlist.segments.size(), 4);
  ASSERT_EQ(playlist.maps.size(), 2);
  const auto range = [](const HlsSegment& s) {
    return s.range ? std::pair(s.range->offset, s.range->length) : std::pair(qint64{-1}, qint64{-1});
  };
  EXPECT_EQ(range(playlist.segments[0]), std::pair(qint64{800}, qint64{1000}));
  EXPECT_EQ(range(playlist.segments[1]), std::pair(qint64{1800}, qint64{500}));
  EXPECT_EQ(range(playlist.segments[2]), std::pair(qint64{0}, qint64{300}));  // another resource
  EXPECT_EQ(range(playlist.segments[3]), std::pair(qint64{-1}, qint64{-1}));
  EXPECT_EQ(playlist.segments[0].map, 0);
  EXPECT_EQ(playlist.segments[3].map, 1);
  EXPECT_EQ(playlist.maps[0].address, "http://h/all.mp4");
  EXPECT_EQ(playlist.maps[0].range->length, 800);
  EXPECT_EQ(playlist.maps[0].encryption.method, HlsEncryption::Method::Aes128);
  // The map takes the key in force and media sequence 5, the number of the segment after it.
  EXPECT_EQ(MapIv(playlist.maps[0]), QByteArray(15, '\0') + '\x05');
  EXPECT_FALSE(playlist.maps[1].range);
  // Segments with the same address but different ranges must stay distinct.
  EXPECT_NE(SegmentIdentity(playlist.segments[0]), SegmentIdentity(playlist.segments[1]));
  EXPECT_TRUE(playlist.unreadableTag.isEmpty());

  // These tags cannot be followed: a map without a URI, a negative length, a non-numeric offset, a
  // number too large, and a zero-length map range. Each is returned verbatim as `unreadableTag`.
  for (const QByteArray& tag : {QByteArray("#EXT-X-MAP:BYTERANGE=\"10@0\""), QByteArray("#EXT-X-BYTERANGE:-5"),
                               QByteArray("#EXT-X-BYTERANGE:10@x"), QByteArray("#EXT-X-BYTERANGE:99999999999999999999"),
                               QByteArray("#EXT-X-MAP:URI=\"i.mp4\",BYTERANGE=\"0@4\"")}) {
    SCOPED_TRACE(tag.toStdString());
    EXPECT_EQ(ReadPlaylist("#EXTM3U\n" + tag + "\n#EXTINF:2,\na.ts\n", "http://h/").unreadableTag, tag);
  }
}

TEST(Subtitles, TheFileIsNamedAfterTheClip) {
  // The `-0001` part and the extension are dropped from the clip name.
  EXPECT_EQ(SubtitlePath("/dl/album/Film-0001.flv"), "/dl/album/Film.srt");
  EXPECT_EQ(SubtitlePath("/dl/album/clip.mp4"), "/dl/album/clip.srt");
}

}  // namespace
