// A machine without the GB2312 and GBK converters: iconv_open fails for them while
// converterMissing is set. Loading and saving a GB2312 file then say so and name the file,
// other encodings still load, and both work again once the converters are there.
#include "Exceptions.h"
#include "FileTest.h"
#include "XmlReader.h"
#include "XmlWriter.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <iconv.h>
#include <strings.h>

namespace {

bool converterMissing = false;

bool isGbName(const char *name)
{
    return strncasecmp(name, "GB2312", 6) == 0 || strncasecmp(name, "GBK", 3) == 0;
}

} // namespace

// vcl_core is linked into this binary, so its calls come here.
extern "C" iconv_t iconv_open(const char *to, const char *from)
{
    static const auto real = reinterpret_cast<iconv_t (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "iconv_open"));
    if (converterMissing && (isGbName(to) || isGbName(from))) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return real(to, from);
}

namespace {

using Gb2312MissingTest = testsupport::FileTest;

// The writer's table is made once per process, so the failed save must come before the
// first save that succeeds: the steps run in order in one test.
TEST_F(Gb2312MissingTest, LoadAndSaveNameTheMissingConverterAndWorkOnceItIsThere)
{
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R v=\"x\"/>\n";
    const std::string file = Write("a.xml", ascii);
    converterMissing = true;

    try {
        RootValue(file);
        ADD_FAILURE() << "no error";
    } catch (const vcl::EDOMParseError &e) {
        EXPECT_EQ(e.Message, "Cannot read \"" + file + "\": the GB2312/GBK converter is not available on this machine");
    }
    EXPECT_EQ(RootValue(Write("utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R v=\"\xE9\x95\x95\"/>")), "镕");
    EXPECT_EQ(RootValue(Write("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R v=\"\xE9\"/>")), "é");

    vcl::XmlWriter writer;
    writer.StartElement("R");
    writer.Attribute("v", "长");
    writer.EndElement();
    const std::vector<std::string> entries = Entries();
    try {
        writer.SaveToFile(file);
        ADD_FAILURE() << "no error";
    } catch (const vcl::EXMLDocError &e) {
        EXPECT_EQ(e.Message, "Cannot save \"" + file + "\": the GB2312/GBK converter is not available on this machine");
    }
    EXPECT_EQ(Read(file), ascii);
    EXPECT_EQ(Entries(), entries);

    converterMissing = false;
    EXPECT_EQ(RootValue(file), "x") << "the same thread opens the converter again";
    writer.SaveToFile(file);
    EXPECT_EQ(Read(file), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<R v=\"\xB3\xA4\"/>\n");
}

} // namespace
