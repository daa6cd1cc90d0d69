/*
 * Exercises ParseAnswer on tagged service answers. Parse runs it into a fresh table and album with
 * a fetch callback that logs every address and referer it is asked for, and returns the given
 * document only after a set number of empty results. Record wraps lines in the record start and
 * end markers. The tests cover the field each tag fills, which values persist from one record to
 * the next, line splitting and title sanitising, repeated address lines, and the split of a
 * super-quality record into one task per fetched segment.
 */
#include <gtest/gtest.h>

#include "service/answer_parser.h"

using namespace service;
using tasks::kNoSegmentNo;

namespace {

// Held on the heap, so the raw pointer captured by the fetch lambda stays valid while ParseAnswer
// runs and after Parse hands back the unique_ptr.
struct Parsed {
  tasks::TaskTable table;
  tasks::AlbumValues album;
  // Each fetch request as "address | referer", in call order, so tests can count attempts and
  // check the referer passed.
  QStringList fetched;
};

std::unique_ptr<Parsed> Parse(const QString& answer, const QString& document = {},
                              int failures = 0) {
  auto parsed = std::make_unique<Parsed>();
  Parsed* p = parsed.get();
  ParseAnswer(answer, p->table, p->album, [p, document, failures](const QString& address,
                                                                   const QString& referer) {
    p->fetched << address + " | " + referer;
    // The first `failures` calls return an empty string, which these tests treat as a failed
    // fetch. For example, with failures 2, calls one and two see sizes 1 and 2 and get nothing,
    // and call three gets the document.
    return p->fetched.size() > failures ? document : QString();
  });
  return parsed;
}

// Puts CRLF after the start marker and before the end marker, so every tag in `lines` sits on its
// own line.
QString Record(const QString& lines) { return "<$>\r\n" + lines + "\r\n<&>\r\n"; }

}  // namespace

TEST(AnswerParserTest, AlbumValuesAndOneRecordOfEveryField) {
  // Sets a Chinese UTF-8 locale in the environment before parsing, as every test here with Chinese
  // titles does.
  qputenv("LANG", "zh_CN.UTF-8");
  const auto p = Parse(
      "<R>海贼王 </R>\n<T>1\n<F>http://127.0.0.1/album/7\n" +
      Record("<X>501\n<N>第1集-0001\n<P>优酷网\n<QX>high\n<C>Y29kZQ==\n<A>agent/1\n<XR>xr\n"
             "<US>start\n<UE>end\n<RF_C>doc\n<KU>key\n<PE>YOUKU\n<SUF>suf\n<SWU>swu\n<SWF>swf\n"
             "<ORG>http://127.0.0.1/v/501\n<RNG> 20000 \n<CKE>a=b\n<PIC>pic\n<SRT>srt\n<HE>1\n"
             "<RF>http://127.0.0.1/\n<TK>M3U8\n<HIT>hit\n<BAK>bak\n<AE>1\n<EXPLODE>|\n"
             "<EXPLODEID> 3 \n<U> http://127.0.0.1/a.flv \n<U2>http://127.0.0.1/b.flv"));
  ASSERT_EQ(p->table.Count(), 1);
  const tasks::Rmusic& t = p->table[0];
  EXPECT_EQ(p->album.AlbumName, "海贼王 </R>");  // the rest of the line, trimmed by start-up
  EXPECT_EQ(p->album.AlbumType, "1");
  EXPECT_EQ(p->album.AlbumPage, "http://127.0.0.1/album/7");
  EXPECT_EQ(p->album.AlbumQuality, "high");
  EXPECT_EQ(t.Id, 0);
  EXPECT_EQ(t.ClipId.get(), "501");
  EXPECT_EQ(t.Title.get(), "第1集-0001");
  EXPECT_EQ(t.SourceName.get(), "优酷网");
  // FileBase joins clip id, source and title as "501.source-title".
  EXPECT_EQ(t.FileBase.get(), "501.优酷网-第1集-0001");
  EXPECT_EQ(t.Quality.get(), "high");
  EXPECT_EQ(t.RenewUrl.get(), "Y29kZQ==");
  EXPECT_EQ(t.UserAgent.get(), "agent/1");
  EXPECT_EQ(t.XrParam.get(), "xr");
  EXPECT_EQ(t.StartMark.get(), "start");
  EXPECT_EQ(t.EndMark.get(), "end");
  EXPECT_EQ(t.DocReferer.get(), "doc");
  EXPECT_EQ(t.KeyParam.get(), "key");
  EXPECT_EQ(t.SourceKey.get(), "YOUKU");
  EXPECT_EQ(t.Suffix.get(), "suf");
  EXPECT_EQ(t.SwfUrl.get(), "swf");  // the later of <SWU> and <SWF>
  EXPECT_EQ(t.PageUrl.get(), "http://127.0.0.1/v/501");
  // " 20000 " still gives 20000, so numbers are trimmed before conversion; the same holds for
  // <EXPLODEID> " 3 " below.
  EXPECT_EQ(t.ChunkSize, 20000);
  EXPECT_EQ(t.Cookie.get(), "a=b");
  EXPECT_EQ(t.PicUrl.get(), "pic");
  EXPECT_EQ(t.SubtitleUrl.get(), "srt");
  EXPECT_EQ(t.NoResume.get(), "1");
  EXPECT_EQ(t.Referer.get(), "http://127.0.0.1/");
  EXPECT_EQ(t.StreamKind.get(), "M3U8");
  EXPECT_EQ(t.HitParam.get(), "hit");
  EXPECT_EQ(t.RenewBase.get(), "bak");
  EXPECT_EQ(t.CheckAgent.get(), "1");
  EXPECT_EQ(t.SplitMark.get(), "|");
  EXPECT_EQ(t.SegmentNo, 3);
  // A single <U> becomes ten identical address lines, trimmed of its surrounding spaces, while
  // <U2> fills the alternates the same way.
  EXPECT_EQ(t.Addresses.get(), tasks::AddressLines(10, "http://127.0.0.1/a.flv"));
  EXPECT_EQ(t.AltAddresses.get(), tasks::AddressLines(10, "http://127.0.0.1/b.flv"));
  // LastUrl takes the first <U> address; <U2> does not affect it.
  EXPECT_EQ(t.LastUrl.get(), "http://127.0.0.1/a.flv");
  EXPECT_EQ(t.CurrentUrl.get(), t.LastUrl.get());
  EXPECT_EQ(t.TotalSize, -1);
  EXPECT_EQ(t.Done, -1);
  EXPECT_EQ(t.LastDone, 0);
  EXPECT_TRUE(t.Status.get().isEmpty());
  // Quality "high" is not the super quality that triggers a segment fetch, so the callback is
  // never called.
  EXPECT_TRUE(p->fetched.isEmpty());
}

TEST(AnswerParserTest, ValueLifetimesAcrossRecords) {
  const auto p = Parse("<F>http://127.0.0.1/album\n" +
                       Record("<N>a\n<EXPLODEID>7\n<C>renew\n<RNG>500\n<SRT>s1\n<U>http://h/1") +
                       Record("<N>b") +
                       Record("<N>c\n<ORG>http://127.0.0.1/v/c\n<EXPLODEID>x\n<RNG>big") +
                       Record("<N>d\n<ORG>  "));
  ASSERT_EQ(p->table.Count(), 4);
  // Kept values carry over; reset ones are emptied at each record's start.
  EXPECT_EQ(p->table[1].SegmentNo, 7);
  EXPECT_TRUE(p->table[1].RenewUrl.get().isEmpty());
  // With no <RNG> in record b, ChunkSize falls back to -1.
  EXPECT_EQ(p->table[1].ChunkSize, -1);
  EXPECT_TRUE(p->table[1].SubtitleUrl.get().isEmpty());  // emptied after each record
  EXPECT_TRUE(p->table[1].Addresses.get().isEmpty());
  EXPECT_EQ(p->table[1].LastUrl.get(), "http://");
  // Page address: the album's until a record sets its own, which later records inherit.
  EXPECT_EQ(p->table[0].PageUrl.get(), "http://127.0.0.1/album");
  EXPECT_EQ(p->table[2].PageUrl.get(), "http://127.0.0.1/v/c");
  EXPECT_EQ(p->table[3].PageUrl.get(), "http://127.0.0.1/album");  // a blank <ORG>
  // Numbers that are not numbers.
  EXPECT_EQ(p->table[2].SegmentNo, kNoSegmentNo);
  EXPECT_EQ(p->table[2].ChunkSize, -1);
  // Before any <EXPLODEID>, the very first record already has kNoSegmentNo.
  EXPECT_EQ(Parse(Record("<N>first"))->table[0].SegmentNo, kNoSegmentNo);
}

TEST(AnswerParserTest, LinesRecordsAndSanitising) {
  qputenv("LANG", "zh_CN.UTF-8");
  // `tasks` is the expected table size; title and source are checked only on the last task.
  struct Case {
    QString answer;
    int tasks;
    QString title, source;
  };
  const Case cases[] = {
      // Three record starts and two ends: the unterminated record is lost.
      {Record("<N>a") + Record("<N>b") + "<$>\n<N>c\n", 2, "b", ""},
      // Several tags on one line: each value is the rest of the line after its tag.
      {Record("<N>t1<P>src"), 1, "t1_P_src", "src"},
      {Record("<N>a/b:c*d?e|f\"g<h>i\\j"), 1, "a_b_c_d_e_f_g_h_i_j", ""},
      {Record("<N>  全角　\n<P>　来源　"), 1, "全角", "来源"},
      {Record("<N>x\r<P>y"), 1, "x", "y"},  // CR alone ends a line too
      {"   \r\n  ", 0, "", ""},
      {"no tags at all\n<$>\n<&>", 1, "", ""},
  };
  for (const Case& c : cases) {
    const auto p = Parse(c.answer);
    ASSERT_EQ(p->table.Count(), c.tasks) << c.answer;
    // Skips indexing when the answer yields no tasks.
    if (c.tasks == 0) continue;
    const tasks::Rmusic& last = p->table[c.tasks - 1];
    EXPECT_EQ(last.Title.get(), c.title) << c.answer;
    EXPECT_EQ(last.SourceName.get(), c.source) << c.answer;
  }
}

TEST(AnswerParserTest, TwoAddressLinesGiveTwentyLines) {
  // Every <U> appends ten copies of its address in order: 20 lines here, with LastUrl still the
  // first address.
  const auto p = Parse(Record("<U>http://h/one\n<U>http://h/two"));
  const tasks::AddressLines lines = p->table[0].Addresses.get();
  ASSERT_EQ(lines.size(), 20);
  EXPECT_EQ(lines.first(10), tasks::AddressLines(10, "http://h/one"));
  EXPECT_EQ(lines.last(10), tasks::AddressLines(10, "http://h/two"));
  EXPECT_EQ(p->table[0].LastUrl.get(), "http://h/one");
}

TEST(AnswerParserTest, SuperQualitySegmentDocumentsSplitIntoTasks) {
  qputenv("LANG", "zh_CN.UTF-8");
  const QString record =
      Record("<X>9\n<N>番剧\n<P>哔哩哔哩\n<QX>super\n<C>http://127.0.0.1/doc/9\n<RF_C>http://r/\n"
             "<U>http://h/whole.flv");
  // Five well-formed segments with spaces inside their CDATA, then one <durl> without an address
  // and one that is cut off; neither of the last two may add a task.
  QString five = "<video>";
  for (int i = 1; i <= 5; ++i)
    five += QString("<durl><order>%1</order><url><![CDATA[ http://h/%1.flv ]]></url></durl>").arg(i);
  five += "<durl>no address</durl><durl><![CDATA[http://h/cut";

  const auto split = Parse(record, five, 2);  // two failed fetches, the third succeeds
  // Every attempt fetches the <C> address with the <RF_C> value as referer.
  EXPECT_EQ(split->fetched, QStringList(3, "http://127.0.0.1/doc/9 | http://r/"));
  ASSERT_EQ(split->table.Count(), 5);
  for (int j = 1; j <= 5; ++j) {
    const tasks::Rmusic& t = split->table[j - 1];
    EXPECT_EQ(t.Id, j - 1);
    // Each segment becomes its own task with ids 0 to 4, title suffix -000j, segment number j, a
    // single trimmed address line instead of ten, and an empty RenewUrl.
    EXPECT_EQ(t.Title.get(), QString("番剧-000%1").arg(j));
    EXPECT_EQ(t.FileBase.get(), t.Title.get());
    EXPECT_EQ(t.SegmentNo, j);
    EXPECT_EQ(t.Addresses.get(), tasks::AddressLines{QString("http://h/%1.flv").arg(j).toLatin1()});
    EXPECT_EQ(t.LastUrl.get(), QString("http://h/%1.flv").arg(j));
    EXPECT_TRUE(t.RenewUrl.get().isEmpty());
  }

  // A document with only one segment leaves the record as a single task, with an unchanged title
  // and ten address lines.
  const auto one = Parse(record, "<durl><![CDATA[http://h/1.flv]]></durl>");
  ASSERT_EQ(one->table.Count(), 1);
  EXPECT_EQ(one->table[0].Title.get(), "番剧");
  EXPECT_EQ(one->table[0].Addresses.get().size(), 10);

  EXPECT_EQ(Parse(record, five, 3)->table.Count(), 0);  // three failures: dropped
  // With a segment number the record is taken as it is, without a fetch.
  const auto numbered = Parse(record + Record("<C>http://127.0.0.1/doc/9\n<EXPLODEID>2"), five);
  // Only the first record triggered a fetch; the numbered second record follows the five segments
  // as a single task.
  EXPECT_EQ(numbered->fetched.size(), 1);
  ASSERT_EQ(numbered->table.Count(), 5 + 1);
  EXPECT_EQ(numbered->table[5].Title.get(), "番剧");
  EXPECT_EQ(numbered->table[5].SegmentNo, 2);
}
