// Frames read back from the renderer, and written out as PNG files.

#include <stb_image_write.h>

#include <cstring>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace Tarvio::Engine {

// Coordinates outside the picture give black. At width 10, pixel (3, 2) starts at byte (2 * 10 +
// 3) * 4 = 92.
Color RenderedImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Black();
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Renderer::Screenshot(const std::filesystem::path& file) {
  RenderedImage img = ReadPixels();
  // A zero width is how a failed read shows itself here.
  if (img.width == 0) {
    Log::Error("Screenshot failed: " + file.string() + ": no renderer");
    return false;
  }
  // PNG rows run top-down; the picture is opaque whatever the blending left in alpha.
  std::vector<uint8_t> rows(img.pixels.size());
  size_t stride = static_cast<size_t>(img.width) * 4;
  for (int y = 0; y < img.height; ++y) {
    // The pixels read back start at the bottom row, so the rows are flipped: with height 4, row 0
    // lands in row 3.
    uint8_t* dst = &rows[static_cast<size_t>(img.height - 1 - y) * stride];
    std::memcpy(dst, &img.pixels[static_cast<size_t>(y) * stride], stride);
    for (size_t x = 3; x < stride; x += 4) dst[x] = 255;
  }
  std::error_code ec;
  // An error here is not reported by itself; if the folder is missing, the write below fails and
  // logs it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), img.width, img.height, 4, rows.data(),
                      static_cast<int>(stride))) {
    Log::Error("Screenshot failed: " + file.string() + ": cannot be written");
    return false;
  }
  Log::Info("Screenshot: " + file.string());
  return true;
}

}  // namespace Tarvio::Engine
