#include "pdf/pdf_document.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "text/cp437.h"

namespace velmor {

namespace {

template <auto destroy>
struct Destroy {
  template <typename T>
  void operator()(T* object) const {
    destroy(object);
  }
};
using Surface = std::unique_ptr<cairo_surface_t, Destroy<cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Destroy<cairo_destroy>>;
using FontFace = std::unique_ptr<cairo_font_face_t, Destroy<cairo_font_face_destroy>>;
using FontOptions = std::unique_ptr<cairo_font_options_t, Destroy<cairo_font_options_destroy>>;

/// A FreeType face with a library of its own, so that cairo, which may keep the face in its
/// caches beyond the drawing, frees both together when it lets the face go.
struct FreeTypeFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFont() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

const cairo_user_data_key_t kFreeTypeFontKey{};

/// The font file as a cairo font face, and its advance, the same for every character.
struct MonospacedFont {
  FontFace face;
  double advance_em = 0;
  FT_Face ft = nullptr;  ///< owned by `face`
};

MonospacedFont load_font(const std::string& font_file) {
  auto font = std::make_unique<FreeTypeFont>();
  if (FT_Init_FreeType(&font->library) != 0) throw ConversionFault("die Schriftbibliothek fehlt");
  if (FT_New_Face(font->library, font_file.c_str(), 0, &font->face) != 0) {
    font->face = nullptr;
    throw ConversionFault("Schrift DejaVu Sans Mono fehlt",
                          font_file + " kann nicht geladen werden");
  }
  FT_Face ft = font->face;
  if (!FT_IS_FIXED_WIDTH(ft) || !FT_IS_SCALABLE(ft) || FT_Load_Char(ft, '0', FT_LOAD_NO_SCALE) != 0)
    throw ConversionFault("die Schrift hat keine feste Breite", font_file);
  MonospacedFont out;
  out.advance_em = static_cast<double>(ft->glyph->metrics.horiAdvance) / ft->units_per_EM;
  out.ft = ft;
  out.face.reset(cairo_ft_font_face_create_for_ft_face(ft, 0));
  const cairo_status_t status =
      cairo_font_face_set_user_data(out.face.get(), &kFreeTypeFontKey, font.get(),
                                    [](void* p) { delete static_cast<FreeTypeFont*>(p); });
  if (status != CAIRO_STATUS_SUCCESS)
    throw ConversionFault("die Schrift kann nicht benutzt werden", cairo_status_to_string(status));
  font.release();  // now the face's
  return out;
}

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

/// One line's glyphs at their columns, with the UTF-8 text each stands for, so that the
/// PDF maps every glyph back to its character.
struct LineGlyphs {
  std::vector<cairo_glyph_t> glyphs;
  std::string utf8;
  std::vector<cairo_text_cluster_t> clusters;
};

void lay_out_line(LineGlyphs& out, const std::u32string& line, FT_Face ft, double left,
                  double baseline, double pitch) {
  out.glyphs.clear();
  out.utf8.clear();
  out.clusters.clear();
  double x = left;
  for (const char32_t c : line) {
    const std::string bytes = utf8_of(c);
    out.glyphs.push_back({FT_Get_Char_Index(ft, c), x, baseline});
    out.clusters.push_back({static_cast<int>(bytes.size()), 1});
    out.utf8 += bytes;
    x += pitch;
  }
}

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw ConversionFault("das PDF kann nicht erzeugt werden", cairo_status_to_string(status));
}

}  // namespace

std::string render_pdf(const std::vector<PrintedPage>& pages, const std::string& font_file,
                       const std::string& creator) {
  const MonospacedFont font = load_font(font_file);
  const double pitch = font.advance_em * kFontSize;
  const double left = (kPaperWidth - pitch * kPageColumns) / 2;
  const double top = (kPaperHeight - kLinePitch * kPageLines) / 2;
  // The baseline sits where a line of the font's height puts it, descenders below it.
  const double ascent = kFontSize * font.ft->ascender / (font.ft->ascender - font.ft->descender);

  std::string pdf;
  const Surface surface(
      cairo_pdf_surface_create_for_stream(append_to, &pdf, kPaperWidth, kPaperHeight));
  check(cairo_surface_status(surface.get()));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, creator.c_str());
  const Context cr(cairo_create(surface.get()));
  cairo_set_font_face(cr.get(), font.face.get());
  cairo_set_font_size(cr.get(), kFontSize);
  // The glyphs exactly where their columns are, as the printer puts them.
  const FontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr.get(), options.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);

  LineGlyphs glyphs;
  for (const PrintedPage& page : pages) {
    for (std::size_t row = 0; row < page.size(); ++row) {
      if (page[row].empty()) continue;
      lay_out_line(glyphs, page[row], font.ft, left, top + row * kLinePitch + ascent, pitch);
      cairo_show_text_glyphs(cr.get(), glyphs.utf8.data(), static_cast<int>(glyphs.utf8.size()),
                             glyphs.glyphs.data(), static_cast<int>(glyphs.glyphs.size()),
                             glyphs.clusters.data(), static_cast<int>(glyphs.clusters.size()),
                             cairo_text_cluster_flags_t{});
    }
    cairo_show_page(cr.get());
    check(cairo_status(cr.get()));
  }
  cairo_surface_finish(surface.get());
  check(cairo_surface_status(surface.get()));
  return pdf;
}

}  // namespace velmor
