/*
 * Decodes and encodes PNGs, finds the opaque box of a set of frames, and packs pictures onto
 * square pages. The packer gathers pictures and hands out labels, then lays everything out in one
 * go when the page entries are written, after which no picture can be added. Entries stay in the
 * order of adding although placement goes by size. The pages are encoded last, from the pixels
 * that Pack copied into them.
 */
#include "writer/Writer_Pages.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace qxwriter {

namespace {

// Pixels kept clear around every picture on a page.
constexpr uint32_t kGap = 2;

// A horizontal strip of a page, filled from left to right. Its height is set by the first picture
// put on it and never grows, so later pictures must be no taller.
struct Shelf {
    uint32_t y;
    uint32_t height;
    uint32_t used;  // width taken, from the left
};

// Shelves are stacked without space between them, so `nextY` is the sum of their heights and the
// top of the next one.
struct PageLayout {
    std::vector<Shelf> shelves;
    uint32_t nextY = 0;
};

struct Place {
    uint32_t page, x, y;
};

// First fit: an open shelf tall enough with room left, else a new shelf below the last.
bool PlaceOnPage(PageLayout& layout, uint32_t size, uint32_t page, uint32_t w, uint32_t h, Place& place) {
    for (Shelf& shelf : layout.shelves) {
        // `used` never passes `size`, so the subtraction cannot wrap. With a size of 2048 and 2000
        // used, 48 are left and a width of 50 moves on to the next shelf.
        if (shelf.height < h || size - shelf.used < w) continue;
        place = {page, shelf.used, shelf.y};
        shelf.used += w;
        return true;
    }
    // Only the height is tested for a new shelf; the caller has already made sure that `w` is
    // within the page.
    if (size - layout.nextY < h) return false;
    layout.shelves.push_back({layout.nextY, h, w});
    place = {page, 0, layout.nextY};
    layout.nextY += h;
    return true;
}

void Blit(Picture& page, const Picture& picture, uint32_t x, uint32_t y) {
    // Rows are copied one by one because the page is wider than the picture, so their row lengths
    // differ. The sizes are widened to size_t before multiplying.
    const size_t row = size_t(picture.width) * 4;
    for (uint32_t r = 0; r < picture.height; ++r)
        std::memcpy(&page.rgba[(size_t(y + r) * page.width + x) * 4], &picture.rgba[r * row], row);
}

}  // namespace

Picture DecodePng(std::span<const uint8_t> png, const std::string& what) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw WriterError(what + " is not a PNG that can be read: " + image.message);
    // Asking for this format makes libpng convert whatever the PNG holds, such as palette or grey,
    // to 8-bit RGBA, so the buffer is four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    Picture picture{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        throw WriterError(what + " is not a PNG that can be read: " + image.message);
    return picture;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only works out the size needed; the second call does the
    // writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr))
        throw WriterError(std::string("a texture page cannot be encoded: ") + image.message);
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        throw WriterError(std::string("a texture page cannot be encoded: ") + image.message);
    png.resize(size);
    return png;
}

std::array<int32_t, 4> OpaqueBounds(const std::vector<Picture>& frames) {
    // The limits start inside out so that the first opaque pixel sets all four. `right` stays -1
    // if there is none, which is what the test after the loops relies on.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (const Picture& frame : frames)
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x) {
                if (frame.rgba[(size_t(y) * frame.width + x) * 4 + 3] == 0) continue;
                left = std::min(left, int32_t(x));
                right = std::max(right, int32_t(x));
                top = std::min(top, int32_t(y));
                bottom = std::max(bottom, int32_t(y));
            }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right, bottom};
}

Label TexturePacker::Add(Picture picture) {
    if (packed_) throw WriterError("a picture is added after its pages were laid out");
    pictures_.push_back(std::move(picture));
    labels_.push_back(image_.NewLabel());
    return labels_.back();
}

void TexturePacker::Pack() {
    // Tallest first, then widest: shelves fill with pictures of like height.
    std::vector<size_t> order(pictures_.size());
    // Indices are sorted instead of the pictures, so each index still finds its label and its
    // entry in the order of adding. The stable sort keeps pictures of equal size in that order
    // too, which makes the layout repeatable.
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const Picture &pa = pictures_[a], &pb = pictures_[b];
        return pa.height != pb.height ? pa.height > pb.height : pa.width > pb.width;
    });
    std::vector<PageLayout> layouts;
    entries_.assign(pictures_.size(), {});
    for (size_t index : order) {
        const Picture& picture = pictures_[index];
        // The gap is added once to each size and split between both sides. A 30 x 20 picture takes
        // 32 x 22, and at place (0, 0) its pixels start at (1, 1). Neighbours end up 2 pixels
        // apart, and a picture at the page's edge is 1 pixel away from it.
        const uint32_t w = picture.width + kGap, h = picture.height + kGap;
        // The largest picture for a page of 2048 is thus 2046 a side. This check also guarantees
        // that placing on a fresh page succeeds, so the result of that call below is not tested.
        if (w > pageSize_ || h > pageSize_)
            throw WriterError("a picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                              " does not fit on a texture page of " + std::to_string(pageSize_));
        Place place{};
        bool placed = false;
        // Earlier pages are tried first, so small pictures, which come late in the order, can
        // still fill room left on them.
        for (uint32_t page = 0; page < layouts.size() && !placed; ++page)
            placed = PlaceOnPage(layouts[page], pageSize_, page, w, h, place);
        if (!placed) {
            layouts.emplace_back();
            PlaceOnPage(layouts.back(), pageSize_, uint32_t(layouts.size() - 1), w, h, place);
        }
        const auto x = int16_t(place.x + kGap / 2), y = int16_t(place.y + kGap / 2);
        const auto width = int16_t(picture.width), height = int16_t(picture.height);
        entries_[index] = {x, y, width, height, 0, 0, width, height, width, height, int16_t(place.page), labels_[index]};
    }
    // Pages start as all zero bytes, fully transparent, and the gaps stay that way because Blit
    // touches only picture pixels.
    pages_.assign(layouts.size(), Picture{pageSize_, pageSize_, std::vector<uint8_t>(size_t(pageSize_) * pageSize_ * 4)});
    for (size_t i = 0; i < pictures_.size(); ++i)
        Blit(pages_[size_t(entries_[i].page)], pictures_[i], uint32_t(entries_[i].sourceX), uint32_t(entries_[i].sourceY));
    // The pixels now live in the pages, so the separate copies are released.
    pictures_.clear();
    packed_ = true;
}

ChunkBody& TexturePacker::AddPageEntryChunk() {
    if (!packed_) Pack();
    return AddTexturePageChunk(image_, entries_);
}

ChunkBody& TexturePacker::AddTextureChunk() {
    // The pages exist only once Pack has run, which AddPageEntryChunk sees to.
    if (!packed_) throw WriterError("the texture pages are written before their entries");
    std::vector<TextureInfo> textures;
    for (const Picture& page : pages_) textures.push_back({0, EncodePng(page)});
    return qxwriter::AddTextureChunk(image_, textures);
}

}  // namespace qxwriter
