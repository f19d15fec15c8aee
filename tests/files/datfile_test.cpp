// The older ".dat" import: header checks, address table, ring order and data types.
#include "files/datfile.h"

#include "capture/channel.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The type and decimals go into bytes 5 and 7 of the block header.
struct Block
{
    int type;
    int decimals;
    QByteArray elements; // already big-endian
};

// A ".dat" image: header, blocks from offset 64, then the address table.
QByteArray DatImage(quint32 start, quint32 count, quint32 periodUs, const std::vector<Block>& blocks,
                    const std::array<std::array<int, 3>, 4>& addresses, int lengthAdjust = 0)
{
    // The header is 64 bytes. Each block follows it with an 8-byte header whose first four bytes
    // hold the big-endian length of header and elements together.
    QByteArray data(64, '\0');
    for (const Block& b : blocks) {
        QByteArray block(8, '\0');
        qToBigEndian<quint32>(quint32(8 + b.elements.size()), block.data());
        block[1 + 4] = char(b.type);
        block[3 + 4] = char(b.decimals);
        data += block + b.elements;
    }
    // A zero length ends the block list, so the address table starts right after it.
    data += QByteArray(4, '\0'); // no further blocks
    const quint32 table = quint32(data.size());
    for (const auto& a : addresses) {
        // Each table entry is four bytes: two single bytes followed by a big-endian 16-bit value.
        QByteArray entry(4, '\0');
        entry[0] = char(a[0]);
        entry[1] = char(a[1]);
        qToBigEndian<quint16>(quint16(a[2]), entry.data() + 2);
        data += entry;
    }
    // The length is written last so it covers the whole image. lengthAdjust makes it disagree with
    // the real size.
    qToBigEndian<quint32>(quint32(data.size() + lengthAdjust), data.data());
    // The start index goes at offset 8, the count at 16, the period at 20 and the table offset at
    // 52.
    qToBigEndian<quint32>(start, data.data() + 8);
    qToBigEndian<quint32>(count, data.data() + 16);
    qToBigEndian<quint32>(periodUs, data.data() + 20);
    qToBigEndian<quint32>(table, data.data() + 52);
    return data;
}

QByteArray Be16(std::initializer_list<quint16> values)
{
    QByteArray out;
    for (quint16 v : values) {
        char b[2];
        qToBigEndian(v, b);
        out.append(b, 2);
    }
    return out;
}

// The tests below show each entry as {slot, menu, parameter}. The third entry gives slot 1, menu
// 15 and parameter 300.
const std::array<std::array<int, 3>, 4> kFour{{{0, 5, 3}, {0, 5, 4}, {1, 15, 300}, {0, 18, 11}}};

struct Scope
{
    // The raw pointers in channels alias owned. They are what LoadDataFile fills.
    std::array<std::unique_ptr<CChannel>, 12> owned;
    std::array<CChannel*, 12> channels;
    Scope()
    {
        for (int i = 0; i < 12; ++i) {
            owned[i] = std::make_unique<CChannel>();
            owned[i]->Configure(2, 100, 2);
            channels[i] = owned[i].get();
        }
    }
    // The image is read through a read-only QBuffer, so no file is involved.
    bool load(const QByteArray& image)
    {
        QBuffer buffer;
        buffer.setData(image);
        buffer.open(QIODevice::ReadOnly);
        return DatFile::LoadDataFile(channels, buffer);
    }
    std::vector<std::pair<int, double>> samples(int i) const
    {
        std::vector<std::pair<int, double>> out;
        for (std::uint32_t k = 0; k < owned[i]->heldCount(); ++k)
            out.emplace_back(owned[i]->heldSample(k).time, owned[i]->heldSample(k).value);
        return out;
    }
};

} // namespace

TEST(DatFile, ReadsTheRingFromItsStartIndexWithTimesFromThePeriod)
{
    // The ring holds 10 to 14. With start 3 it reads 13, 14 and then wraps to 10, 11, 12. A period
    // of 2000 gives times 0, 2, 4, 6, 8.
    const QByteArray ring = Be16({10, 11, 12, 13, 14});
    Scope s;
    ASSERT_TRUE(
        s.load(DatImage(3, 5, 2000, {{3, 0, ring}, {3, 1, ring}, {3, 0, ring}, {3, 0, ring}}, kFour)));
    using P = std::vector<std::pair<int, double>>;
    EXPECT_EQ(s.samples(0), (P{{0, 13}, {2, 14}, {4, 10}, {6, 11}, {8, 12}}));
    // The second block has one decimal, so 13 becomes 1.3.
    EXPECT_EQ(s.samples(1), (P{{0, 1.3}, {2, 1.4}, {4, 1.0}, {6, 1.1}, {8, 1.2}}));
    EXPECT_EQ(s.owned[2]->slot, 1);
    EXPECT_EQ(s.owned[2]->menu, 15);
    EXPECT_EQ(s.owned[2]->parameter, 300);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(s.owned[i]->enabled);
        EXPECT_EQ(s.owned[i]->colour, CChannel::DefaultColour(i));
        EXPECT_EQ(s.owned[i]->scaling, 1000);
    }
    // Only four address entries exist, so channel 4 stays disabled.
    EXPECT_FALSE(s.owned[4]->enabled);
}

TEST(DatFile, EachDataTypeHasItsSizeAndSign)
{
    struct Case
    {
        int type;
        int decimals;
        QByteArray element;
        double value;
    };
    // The types cover signed and unsigned 32-, 16- and 8-bit values, with decimals dividing the
    // result. For example, FF38 read signed is -200, which becomes -20.0 with one decimal.
    const std::vector<Case> cases = {
        {0, 0, QByteArray::fromHex("FFFFFFFE"), -2}, {1, 0, QByteArray::fromHex("FFFFFFFE"), 4294967294.0},
        {2, 1, QByteArray::fromHex("FF38"), -20.0},  {3, 0, QByteArray::fromHex("FF38"), 65336},
        {4, 2, QByteArray::fromHex("9C"), -1.0},     {5, 0, QByteArray::fromHex("9C"), 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Scope s;
        ASSERT_TRUE(s.load(DatImage(0, 1, 1000, {{c.type, c.decimals, c.element}}, kFour)));
        ASSERT_EQ(s.samples(0).size(), 1u);
        EXPECT_DOUBLE_EQ(s.samples(0)[0].second, c.value);
    }
    Scope s;
    // Type 6 is refused.
    EXPECT_FALSE(s.load(DatImage(0, 1, 1000, {{6, 0, QByteArray(4, '\0')}}, kFour)));
}

TEST(DatFile, RefusesWrongLengthsAndShortFiles)
{
    const QByteArray ring = Be16({1, 2});
    Scope s;
    // The stated length is one more than the image, which is refused.
    EXPECT_FALSE(s.load(DatImage(0, 2, 1000, {{3, 0, ring}}, kFour, +1)));
    EXPECT_FALSE(s.load(QByteArray()));
    // Blocks that claim more samples than the file holds.
    EXPECT_FALSE(s.load(DatImage(0, 200, 1000, {{3, 0, ring}}, kFour)));
    QByteArray truncated = DatImage(0, 2, 1000, {{3, 0, ring}}, kFour).left(70);
    // The length field is rewritten to 70 so it matches, yet the cut falls inside the first
    // block's header.
    qToBigEndian<quint32>(70, truncated.data());
    EXPECT_FALSE(s.load(truncated));
}

TEST(DatFile, CountZeroEmptyAddressesAndMissingBlocksLeaveChannelsEmpty)
{
    const QByteArray ring = Be16({7, 8});
    Scope zero;
    // A count of 0 leaves every channel disabled and empty even though a block exists.
    ASSERT_TRUE(zero.load(DatImage(0, 0, 1000, {{3, 0, ring}}, kFour)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(zero.owned[i]->enabled);
        EXPECT_EQ(zero.owned[i]->heldCount(), 0u);
    }

    Scope empty;
    auto addresses = kFour;
    // An all-zero entry leaves channel 0 disabled and empty despite its block, while channel 1
    // still gets its two samples.
    addresses[0] = {0, 0, 0};
    ASSERT_TRUE(empty.load(DatImage(0, 2, 1000, {{3, 0, ring}, {3, 0, ring}}, addresses)));
    EXPECT_FALSE(empty.owned[0]->enabled);
    EXPECT_EQ(empty.owned[0]->heldCount(), 0u);
    EXPECT_EQ(empty.owned[1]->heldCount(), 2u);

    Scope two;
    ASSERT_TRUE(two.load(DatImage(0, 2, 1000, {{3, 0, ring}, {3, 0, ring}}, kFour)));
    EXPECT_EQ(two.owned[0]->heldCount(), 2u);
    EXPECT_EQ(two.owned[1]->heldCount(), 2u);
    // Channels 2 and 3 have address entries but no blocks. They are enabled with their menus from
    // the table and hold no samples.
    for (int i : {2, 3}) {
        EXPECT_EQ(two.owned[i]->heldCount(), 0u);
        EXPECT_TRUE(two.owned[i]->enabled);
        EXPECT_EQ(two.owned[i]->menu, kFour[i][1]);
    }
}
