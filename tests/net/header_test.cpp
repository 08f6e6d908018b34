// Header lines: lookup with continuations, the request lines composed from fields, and the
// fields taken from a reply.

#include <gtest/gtest.h>

#include <initializer_list>

#include "net/base64.h"
#include "net/header_info.h"
#include "net/net_errors.h"

namespace quillmark::net {
namespace {

TNetHeaderList Lines(std::initializer_list<const char*> lines) {
  TNetHeaderList list;
  for (const char* l : lines) list.Add(l);
  return list;
}

TEST(HeaderList, ValueOfJoinsContinuations) {
  const TNetHeaderList list = Lines({
      "Content-Type:   text/html",
      "X-Folded: first",
      "\t  second",
      "  third",
      "X-Blank-End: ends in blank ",
      " next",
      "X-Empty:",
      " only continuation",
      "no colon here",
      "X-After: after",
  });
  EXPECT_EQ(list.ValueOf("content-type"), "text/html");
  EXPECT_EQ(list.ValueOf("X-FOLDED"), "first second third");
  EXPECT_EQ(list.ValueOf("X-Blank-End"), "ends in blank next");
  EXPECT_EQ(list.ValueOf("X-Empty"), "only continuation");
  EXPECT_EQ(list.ValueOf("X-After"), "after");
  EXPECT_EQ(list.ValueOf("Missing"), "");
}

TEST(HeaderList, FirstMatchWinsAndRemoveTakesItsContinuations) {
  TNetHeaderList list = Lines({"A: one", " more", "B: two", "a: three"});
  EXPECT_EQ(list.ValueOf("A"), "one more");
  list.RemoveName("a");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0], "B: two");
  EXPECT_EQ(list.ValueOf("A"), "three");
  list.RemoveName("Nothing");
  EXPECT_EQ(list.Count(), 2u);
}

TEST(HeaderInfo, DefaultRequestIsAcceptAndUserAgentOnly) {
  TNetHeaderInfo info;
  TNetHeaderList lines;
  lines.Add("stale line");
  info.ComposeRequestLines(lines);
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_EQ(lines[0], "Accept: text/html, */*");
  EXPECT_EQ(lines[1], "User-Agent: Mozilla/3.0 (compatible; Quillmark)");
}

TEST(HeaderInfo, EveryRequestRowInOrder) {
  TNetHeaderInfo info;
  info.Accept = "a";
  info.AcceptCharSet = "cs";
  info.AcceptEncoding = "gzip";
  info.AcceptLanguage = "en";
  info.From = "me@x";
  info.Referer = "http://r/";
  info.UserAgent = "ua";
  info.Connection = "close";
  info.ContentVersion = "1";
  info.ContentEncoding = "identity";
  info.ContentLanguage = "de";
  info.ContentType = "text/plain";
  info.ContentLength = 12;
  info.ContentRangeStart = 5;
  info.ContentRangeEnd = 9;
  info.Username = "Aladdin";
  info.Password = "open sesame";
  info.ProxyServer = "proxy";
  info.ProxyUsername = "u";
  info.ProxyPassword = "p";
  info.ExtraHeaders.Add("X-Extra: 1");
  TNetHeaderList lines;
  info.ComposeRequestLines(lines);
  const std::vector<std::string> expected = {
      "Accept: a",
      "Accept-Charset: cs",
      "Accept-Encoding: gzip",
      "Accept-Language: en",
      "From: me@x",
      "Referer: http://r/",
      "User-Agent: ua",
      "Connection: close",
      "Content-Version: 1",
      "Content-Encoding: identity",
      "Content-Language: de",
      "Content-Type: text/plain",
      "Content-Length: 12",
      "Range: bytes=5-9",
      "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==",
      "Proxy-Authorization: Basic dTpw",
      "X-Extra: 1",
  };
  EXPECT_EQ(lines.Lines(), expected);

  info.ContentRangeEnd = 0;
  info.ProxyServer.clear();
  info.ComposeRequestLines(lines);
  EXPECT_EQ(lines[13], "Range: bytes=5-");
  EXPECT_EQ(lines.Count(), expected.size() - 1);  // no proxy credentials without a proxy
}

TEST(HeaderInfo, ResetKeepsCredentialsAndLanguage) {
  TNetHeaderInfo info;
  info.Username = "u";
  info.AcceptLanguage = "en";
  info.Accept = "x";
  info.ContentLength = 7;
  info.ExtraHeaders.Add("X: 1");
  info.ResetToDefaults();
  EXPECT_EQ(info.Username, "u");
  EXPECT_EQ(info.AcceptLanguage, "en");
  EXPECT_EQ(info.Accept, "text/html, */*");
  EXPECT_EQ(info.ContentLength, 0);
  EXPECT_EQ(info.ExtraHeaders.Count(), 0u);
}

TEST(Base64, PaddingCases) {
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(EncodeBase64("f"), "Zg==");
  EXPECT_EQ(EncodeBase64("fo"), "Zm8=");
  EXPECT_EQ(EncodeBase64("foo"), "Zm9v");
  EXPECT_EQ(EncodeBase64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(EncodeBase64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(HeaderInfo, AbsorbTakesKnownFieldsAndKeepsTheRest) {
  TNetHeaderInfo reply;
  TNetHeaderList lines = Lines({
      "Server: nginx",
      "Transfer-Encoding: chunked",
      "content-length: 42",
      "Connection:  Close ",
      "Location: http://elsewhere/",
      "Content-Range: bytes 100-199/1000",
      "Content-Type: text/html;",
      " charset=utf-8",
      "X-Custom: kept",
  });
  reply.AbsorbReplyLines(lines);
  EXPECT_EQ(reply.Server, "nginx");
  EXPECT_EQ(reply.ContentLength, 42);
  EXPECT_EQ(reply.Connection, "Close ");
  EXPECT_EQ(reply.Location, "http://elsewhere/");
  EXPECT_EQ(reply.ContentRangeStart, 100);
  EXPECT_EQ(reply.ContentRangeEnd, 199);
  EXPECT_EQ(reply.ContentType, "text/html; charset=utf-8");
  const std::vector<std::string> rest = {"Transfer-Encoding: chunked", "X-Custom: kept"};
  EXPECT_EQ(reply.ExtraHeaders.Lines(), rest);
}

TEST(HeaderInfo, ContentLengthThatIsNoNumberCountsAsNone) {
  for (const char* value : {"abc", "12x", "99999999999", ""}) {
    SCOPED_TRACE(value);
    TNetHeaderInfo reply;
    TNetHeaderList lines;
    lines.Add(std::string("Content-Length: ") + value);
    reply.AbsorbReplyLines(lines);
    EXPECT_EQ(reply.ContentLength, 0);
  }
  TNetHeaderInfo reply;
  TNetHeaderList lines = Lines({"Content-Length: -5"});
  reply.AbsorbReplyLines(lines);
  EXPECT_EQ(reply.ContentLength, -5);  // the body read refuses it
}

TEST(HeaderInfo, ContentRangeWithAnUnreadablePartRaises) {
  TNetHeaderInfo reply;
  TNetHeaderList lines = Lines({"Content-Range: bytes x-5/10"});
  EXPECT_THROW(reply.AbsorbReplyLines(lines), EConvertError);
}

TEST(HttpDate, LenientReader) {
  // Local time of the instant, so compare against the same instant read in another form.
  const TNetDateTime rfc1123 = ReadHttpDate("Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_NE(rfc1123, 0);
  EXPECT_DOUBLE_EQ(ReadHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), rfc1123);
  EXPECT_DOUBLE_EQ(ReadHttpDate("Sun, 06 Nov 1994 10:49:37 +0200"), rfc1123);
  EXPECT_DOUBLE_EQ(ReadHttpDate("06 nov 1994 03:49:37 -0500"), rfc1123);
  // Two-digit years: below 80 from 2000.
  EXPECT_GT(ReadHttpDate("01 Jan 05"), ReadHttpDate("01 Jan 99"));
  EXPECT_EQ(ReadHttpDate(""), 0);
  EXPECT_EQ(ReadHttpDate("yesterday"), 0);
  EXPECT_EQ(ReadHttpDate("Sun, 06 Foo 1994"), 0);
  EXPECT_EQ(ReadHttpDate("Sun, 06 Nov 1994 99:99:99"), 0);
}

TEST(HttpDate, DayCountsFrom1899) {
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 1, 12, 0, 0), 25569.5);
}

}  // namespace
}  // namespace quillmark::net
