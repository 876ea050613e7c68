/*
 * Walks a JPEG's marker segments to find the first frame header without decoding scan data, then
 * estimates the memory a full decode needs. ReadJpegFrame skips stray bytes, fill bytes and
 * markers without lengths. It parses the first SOFn segment with ParseFrame and stops at the first
 * scan, which may mark that every coefficient must be kept. JpegDecodeCost adds Qt's image, the
 * DIB store and, when wholeCoefficients is set, each component's coefficient blocks.
 */
#include "image/jpeg_frame.h"

#include "image/dib_image_buffer.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kMarkerStart = 0xFF;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

std::uint32_t ReadBe16(PictureBytes bytes, std::size_t offset)
{
    // Big-endian, as JPEG's length and size fields are: bytes 0x01 0x2C give 300.
    return static_cast<std::uint32_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

// Markers that stand alone, without a length: start of image, restarts, TEM.
bool IsStandalone(std::uint8_t marker)
{
    return marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(std::uint8_t marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// The frame header's fields, from the segment's first byte after its length.
std::optional<JpegFrame> ParseFrame(PictureBytes segment, bool progressive)
{
    // Byte 0 is the sample precision, bytes 1-2 the height, 3-4 the width, 5 the component count;
    // each component then takes three bytes: id, sampling factors, table.
    if (segment.size() < 6)
        return std::nullopt;
    JpegFrame frame;
    frame.height = static_cast<int>(ReadBe16(segment, 1));
    frame.width = static_cast<int>(ReadBe16(segment, 3));
    const int count = segment[5];
    // A zero size or component count, or a segment too short for every component record, gives no
    // frame; three components need 6 + 9 = 15 bytes.
    if (frame.width == 0 || frame.height == 0 || count == 0 || segment.size() < 6 + 3 * static_cast<std::size_t>(count))
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        // High nibble is horizontal, low nibble vertical: 0x21 means 2 across, 1 down.
        const std::uint8_t factors = segment[6 + 3 * static_cast<std::size_t>(i) + 1];
        const JpegFrame::Sampling sampling{factors >> 4, factors & 0x0F};
        if (sampling.horizontal == 0 || sampling.vertical == 0)
            return std::nullopt;
        frame.components.push_back(sampling);
    }
    // Progressive frames always need every coefficient; sequential ones may still be marked so at
    // the first scan.
    frame.wholeCoefficients = progressive;
    return frame;
}

std::uint64_t CeilDiv(std::uint64_t value, std::uint64_t by)
{
    // Rounds up: CeilDiv(17, 8) = 2.
    return (value + by - 1) / by;
}

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t to)
{
    return CeilDiv(value, to) * to;
}

}  // namespace

bool LooksLikeJpeg(PictureBytes head)
{
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

std::optional<JpegFrame> ReadJpegFrame(PictureBytes bytes)
{
    if (!LooksLikeJpeg(bytes))
        return std::nullopt;
    std::optional<JpegFrame> frame;
    // Starts past the FF D8 that LooksLikeJpeg checked.
    std::size_t at = 2;
    while (HasBytes(bytes, at, 2)) {
        if (bytes[at] != kMarkerStart) {
            ++at;  // stray bytes between segments: the decoder skips them too
            continue;
        }
        while (HasBytes(bytes, at, 1) && bytes[at] == kMarkerStart)
            ++at;  // fill bytes
        if (!HasBytes(bytes, at, 1))
            break;
        const std::uint8_t marker = bytes[at++];
        if (IsStandalone(marker))
            continue;
        // End of image, or a length cut off by the data's end, ends the walk with whatever frame
        // was found so far.
        if (marker == kEndOfImage || !HasBytes(bytes, at, 2))
            break;
        const std::uint32_t length = ReadBe16(bytes, at);
        // The length counts its own two bytes, so anything below 2 is malformed.
        if (length < 2)
            break;
        // Clipped to the bytes present, so a truncated segment still reaches ParseFrame, which
        // rejects it if too short for its fields.
        const PictureBytes segment = bytes.subspan(at + 2, std::min<std::size_t>(length - 2, bytes.size() - at - 2));
        if (marker == kStartOfScan) {
            // A first scan without every component makes the decoder keep all coefficients.
            if (frame && !segment.empty() && static_cast<std::size_t>(segment[0]) < frame->components.size())
                frame->wholeCoefficients = true;
            // Any scan ends the walk: the frame header must precede it, and the coded data after a
            // scan header has no length to step over.
            break;
        }
        // Only the first frame header counts; a malformed one ends the walk with nothing.
        if (IsStartOfFrame(marker) && !frame) {
            frame = ParseFrame(segment, IsProgressive(marker));
            if (!frame)
                break;
        }
        // The length starts at the length bytes, so this lands on the next marker; a jump past the
        // end leaves the loop through HasBytes.
        at += length;
    }
    return frame;
}

std::uint64_t JpegDecodeCost(const JpegFrame& frame)
{
    // Exactly one component is costed as greyscale, matching Qt's Grayscale8 decode; any other
    // count as colour.
    const bool grey = frame.components.size() == 1;
    const std::uint64_t width = static_cast<std::uint64_t>(frame.width);
    const std::uint64_t height = static_cast<std::uint64_t>(frame.height);
    // Qt's greyscale rows are padded to 4 bytes: width 101 takes 104 bytes a row in grey, 404 in
    // colour.
    const std::uint64_t qtImage = (grey ? RoundUp(width, 4) : 4 * width) * height;
    const std::uint64_t store = DibBytes(frame.width, frame.height, grey ? 8 : 24);
    std::uint64_t coefficients = 0;
    if (frame.wholeCoefficients) {
        // The largest sampling factors set the MCU size: 8 x most pixels across, 8 x mostVertical
        // down.
        int most = 1, mostVertical = 1;
        for (const JpegFrame::Sampling& s : frame.components) {
            most = std::max(most, s.horizontal);
            mostVertical = std::max(mostVertical, s.vertical);
        }
        for (const JpegFrame::Sampling& s : frame.components) {
            // 8 x 8 blocks of 64 two-byte coefficients, padded to whole MCUs.
            const std::uint64_t across = RoundUp(CeilDiv(width * s.horizontal, 8 * static_cast<std::uint64_t>(most)), s.horizontal);
            const std::uint64_t down = RoundUp(CeilDiv(height * s.vertical, 8 * static_cast<std::uint64_t>(mostVertical)), s.vertical);
            // 64 coefficients a block, 2 bytes each: 7 x 7 blocks take 6272 bytes.
            coefficients += across * down * 64 * 2;
        }
    }
    return qtImage + store + coefficients;
}
