// The render benchmark's reference: Mesa's llvmpipe, reached through an
// off-screen OSMesa context, drawing a benchmark mesh with depth test, no
// culling and per-pixel Blinn-Phong (a key light, a fill light, ambient);
// for the mapped look also a mipmapped diffuse map, filtered trilinearly or
// anisotropically, and blending at the material's opacity. OSMesa offers no multisampled visual:
// several samples a pixel are had from a multisampled frame buffer object
// of a band's size, resolved into the context's buffer after each band.
//
// llvmpipe reads LP_NUM_THREADS once, when the first context is made, so a
// thread count is one process: the benchmark runs itself as a child per
// configuration (LaunchLlvmpipe) and the child answers one median.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_meshes.h"

// Where the drawn pixels (alpha above 0) of an image lie.
struct PictureSpread {
    double coverage;  // drawn pixels over all pixels
    // The drawn pixels' mean position over the image's width and height:
    // (0.5, 0.5) is the middle. Both are 0 when nothing is drawn.
    double centreX;
    double centreY;
};

// `rgba` holds width x height pixels of 4 bytes, rows top first.
PictureSpread SpreadOf(const std::vector<uint8_t>& rgba, int width, int height);

class LlvmpipeRenderer {
public:
    // Makes the context and uploads the mesh (and the map) once, into
    // buffers on the GL side; `samples` per pixel, and the map (when the
    // look has one) filtered with a maximum anisotropy of `anisotropy`: 1 is
    // plain trilinear filtering, more is GL_EXT_texture_filter_anisotropic's
    // up to that many taps along a footprint's long axis. Null with the
    // reason in `error` when OSMesa has no context or frame buffer of the
    // kind asked for, llvmpipe offers less anisotropy (GL would take less
    // without a word), or the shaders do not build.
    static std::unique_ptr<LlvmpipeRenderer> Open(const BenchMesh& mesh, const BenchCamera& camera, int width,
                                                  int height, int samples, BenchLook look, int anisotropy,
                                                  std::string& error);
    ~LlvmpipeRenderer();
    LlvmpipeRenderer(const LlvmpipeRenderer&) = delete;
    LlvmpipeRenderer& operator=(const LlvmpipeRenderer&) = delete;

    // One frame in horizontal bands of height / `bands` rows, rounded up (the
    // last band may be shorter), as a host that takes the image band by band drives it: per
    // band the viewport is moved so that the band's rows of the whole image
    // fall into a band-sized buffer, which is cleared, drawn with the whole
    // mesh and finished before the next. Answers the frame's milliseconds,
    // or a negative value when the context takes no buffer of the band's size.
    // With `image`, also assembles the whole picture there (RGBA, rows top
    // first); that copy is not part of the time.
    double DrawFrame(int bands, std::vector<uint8_t>* image = nullptr);

    // The median time of `frames` frames, after one that is not counted.
    double MedianFrameMilliseconds(int bands, int frames);

private:
    struct State;
    explicit LlvmpipeRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The child mode of a benchmark executable: its arguments follow this flag.
inline constexpr char kLlvmpipeChildFlag[] = "--llvmpipe";

// Runs one configuration in this process: arguments TRIANGLES WIDTH HEIGHT
// BANDS SAMPLES LOOK ANISOTROPY (after the flag; LOOK 1 plain, 2 mapped and
// translucent; ANISOTROPY as Open takes it). Draws a first frame and checks that its picture
// is there and roughly centred, then prints the median time of 5 to 25
// more frames (about a second's worth) in milliseconds on stdout. Answers the process's exit status: 0, or 1 with
// the reason on stderr.
int LlvmpipeChildMain(int argc, char** argv);

// Runs this executable again with the child flag and the configuration,
// with LP_NUM_THREADS set to `threads` and glibc told to keep freed memory
// (llvmpipe's best case), and answers the median milliseconds the child
// printed, or a negative value when it failed (its reason went to stderr).
double LaunchLlvmpipe(int64_t triangles, int width, int height, int bands, int samples, BenchLook look, int anisotropy,
                      int threads);
