// zel tiff convert: a new map image made by the hand-laid writer, its rows then put into the blank
// area that the writer leaves.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "tiff_commands.h"
#include "zelsupport/replacing_file.h"

namespace zeltiff {

// Makes a new map image from an old one by packing each row on its own, letting the writer lay out
// the file and then filling in the rows. A row is first packed to its bits and then to PackBits,
// and one row that outgrows its place makes the whole file uncompressed. The row lengths must be
// set before the header is written, the rows follow it, and the commit comes last. In packbits, a
// run of three or more equal bytes becomes a repeat, and shorter runs join the literals around
// them.
std::vector<unsigned char> packbits(const unsigned char* row, size_t n)
{
    std::vector<unsigned char> out;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            // A repeat is headed by 1 - run as a signed byte: a run of 5 gives -4, stored as 252.
            // The limit of 128 gives -127, so the value -128, which PackBits reserves, never
            // appears.
            out.push_back(static_cast<unsigned char>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Literals up to the next run of three or the 128th byte.
        size_t j = i;
        while (j < n && j - i < 128 && !(j + 2 < n && row[j] == row[j + 1] && row[j] == row[j + 2])) ++j;
        // Literals are headed by their number less one. With no run of three at i, at least one
        // byte was taken, so the header is 0 ... 127: 7 7 9 9 9 becomes 1 7 7, then 254 9.
        out.push_back(static_cast<unsigned char>(j - i - 1));
        out.insert(out.end(), row + i, row + j);
        i = j;
    }
    return out;
}

namespace {

// One row of samples (a byte each) packed to their bits, the first in the high bits.
std::vector<unsigned char> packed_row(const unsigned char* samples, size_t count, int bits)
{
    if (bits >= 8) return std::vector<unsigned char>(samples, samples + count);
    // Rounded up to whole bytes: 10 samples of 1 bit take 2 bytes, the spare low bits staying 0.
    std::vector<unsigned char> out((count * static_cast<size_t>(bits) + 7) / 8, 0);
    for (size_t k = 0; k < count; ++k) {
        const size_t bit = k * static_cast<size_t>(bits);
        // With 4 bits, sample 0 is shifted left by 4 and sample 1 by 0, so they share a byte.
        // Depths of 1, 2 and 4 divide 8, so no sample crosses a byte.
        out[bit / 8] |= static_cast<unsigned char>((samples[k] & ((1 << bits) - 1)) << (8 - bits - bit % 8));
    }
    return out;
}

}  // namespace

int convert(const std::vector<std::string>& p)
{
    using zelcli::quoted;
    if (p.size() != 2) return zelcli::fail(kProgram, "convert needs IN and OUT", zelcli::kExitUsage);
    CDT_TifHead source;
    int rc = source.read(p[0].c_str());
    if (rc != 1) return zelcli::fail(kProgram, quoted(p[0]) + ": " + reason(rc), zelcli::kExitFailure);
    const int samples = source.samples_per_pixel, bits = source.bits_per_sample[0];
    if (!((samples == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) || (samples == 3 && bits == 8)))
        return zelcli::fail(kProgram,
                            quoted(p[0]) + ": a map image holds one sample of 1, 2, 4 or 8 bits or three of 8 bits",
                            zelcli::kExitFailure);
    std::vector<unsigned char> pixels;
    if ((rc = read_pixels(source, p[0], &pixels)) != 1)
        return zelcli::fail(kProgram, quoted(p[0]) + ": " + reason(rc), zelcli::kExitFailure);

    CDT_TifHead map;
    if ((rc = map.copy_map_image(&source)) != 1)
        return zelcli::fail(kProgram, quoted(p[0]) + ": " + reason(rc), zelcli::kExitFailure);
    // Each row goes into its place of the blank area: PackBits when every row fits there.
    const size_t width = source.width, row_samples = width * static_cast<size_t>(samples);
    std::vector<std::vector<unsigned char>> rows(source.height), packed(source.height);
    bool fits = true;
    for (size_t r = 0; r < rows.size(); ++r) {
        rows[r] = packed_row(pixels.data() + r * row_samples, row_samples, bits);
        packed[r] = packbits(rows[r].data(), rows[r].size());
        // A place is row_samples bytes long, which an unpacked row never exceeds, so falling back
        // to plain rows always works.
        fits = fits && packed[r].size() <= row_samples;
    }
    // Compression is one value for the whole file, so rows cannot be mixed; 1 is TIFF's code for
    // none.
    if (!fits) map.compression = 1;
    const auto& chosen = fits ? packed : rows;
    // Set before map.write so that the header carries the real lengths, one strip to a row.
    for (size_t r = 0; r < rows.size(); ++r) map.strip_byte_counts[r] = static_cast<uint32_t>(chosen[r].size());

    zelsupport::ReplacingFile out(p[1].c_str());
    if (!out.stream()) return zelcli::fail(kProgram, "cannot create " + quoted(p[1]), zelcli::kExitFailure);
    rc = map.write(out.stream());
    if (rc == 41) out.stream_closed();  // the writer closed it
    if (rc != 1)
        return zelcli::fail(kProgram, "cannot write " + quoted(p[1]) + " (code " + std::to_string(rc) + ")",
                            zelcli::kExitFailure);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Each row needs its own seek, as a packed row may end short of its place.
        if (fseeko(out.stream(), map.strip_offsets[r], SEEK_SET) != 0 ||
            std::fwrite(chosen[r].data(), 1, chosen[r].size(), out.stream()) != chosen[r].size())
            return zelcli::fail(kProgram, "cannot write " + quoted(p[1]), zelcli::kExitFailure);
    }
    // Reached only once every row is written; the failures above return without a commit.
    if (!out.commit()) return zelcli::fail(kProgram, "cannot write " + quoted(p[1]), zelcli::kExitFailure);
    std::printf("%s: %ux%u, %d sample%s of %d bits, %s\n", p[1].c_str(), source.width, source.height, samples,
                samples == 1 ? "" : "s", bits, fits ? "PackBits" : "uncompressed");
    return zelcli::kExitOk;
}

}  // namespace zeltiff
