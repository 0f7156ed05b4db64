/*
 * Draws a benchmark mesh off screen with OpenGL 2.1 through OSMesa and measures the time per
 * frame. LaunchLlvmpipe runs the program again as a child process and reads one number from its
 * output; in that child, LlvmpipeChildMain builds the mesh, opens a renderer, checks the first
 * picture and prints the median. Open sets up the context, program, buffers and fixed GL state
 * once, and DrawFrame relies on all of it staying bound. State's band buffer is where OSMesa
 * leaves the pixels, so it must match the context's current size.
 */
#include "bench/llvmpipe_render.h"

#include "bench/render_bench_child.h"

// Has to be defined before the GL headers, which declare functions such as glGenBuffers only when
// it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Lights in view space (x right, y up, towards the viewer +z), as
// directions towards them: a key from the upper left, a softer fill from
// the lower right.
constexpr std::array<float, 3> kKeyDirection = {-0.48f, 0.64f, 0.60f};
constexpr std::array<float, 3> kKeyColour = {0.90f, 0.90f, 0.90f};
// Its squares add up to 1.0025, so it is not quite of unit length; SetUniforms normalises it,
// because the shader uses the dot product as a cosine.
constexpr std::array<float, 3> kFillDirection = {0.70f, -0.30f, 0.65f};
constexpr std::array<float, 3> kFillColour = {0.35f, 0.35f, 0.40f};

// Frames per median: enough for about a second of drawing, since other work
// on the machine comes and goes, but never fewer than 5 nor more than 25.
constexpr int kFewestFrames = 5;
constexpr int kMostFrames = 25;
// Divided by the first frame's time to get the number of frames, before the two limits above
// apply.
constexpr double kMillisecondsPerCase = 1000.0;

// The most anisotropy a child takes on its command line: GL's usual most.
constexpr int kMostAnisotropyAsked = 16;

// glibc keeps freed memory instead of giving it back and asking for it
// again every frame: llvmpipe's scene bins are freed and remade per frame.
constexpr char kKeepFreedMemory[] =
    "GLIBC_TUNABLES=glibc.malloc.trim_threshold=4294967295:glibc.malloc.top_pad=268435456:"
    "glibc.malloc.mmap_threshold=33554432";

// Both shaders follow a line that says whether the material is mapped.
constexpr char kVertexShader[] = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec2 uv;
uniform mat4 modelView;
uniform mat4 projection;
varying vec3 viewPosition;
varying vec3 viewNormal;
varying vec2 mapAt;
void main() {
    vec4 p = modelView * vec4(position, 1.0);
    viewPosition = p.xyz;
    viewNormal = mat3(modelView) * normal;
    mapAt = uv;
    gl_Position = projection * p;
}
)";

// Both sides of a surface are drawn, so a normal that faces away from the viewer is turned round
// before lighting. The highlight is cut off where the light is behind the surface. The map tints
// only the diffuse part, and colour is held to 1 while alpha carries the opacity for blending.
constexpr char kFragmentShader[] = R"(
varying vec3 viewPosition;
varying vec3 viewNormal;
varying vec2 mapAt;
uniform sampler2D map;
uniform float opacity;
uniform vec3 ambient;
uniform vec3 diffuse;
uniform vec3 specular;
uniform float exponent;
uniform vec3 keyDirection;
uniform vec3 keyColour;
uniform vec3 fillDirection;
uniform vec3 fillColour;
vec3 lit(vec3 n, vec3 toEye, vec3 toLight, vec3 colour, vec3 base) {
    float facing = max(dot(n, toLight), 0.0);
    float highlight = facing > 0.0 ? pow(max(dot(n, normalize(toLight + toEye)), 0.0), exponent) : 0.0;
    return colour * (base * facing + specular * highlight);
}
void main() {
    vec3 n = normalize(viewNormal);
    vec3 toEye = normalize(-viewPosition);
    if (dot(n, toEye) < 0.0) n = -n;
#if MAPPED
    vec3 base = diffuse * texture2D(map, mapAt).rgb;
#else
    vec3 base = diffuse;
#endif
    vec3 colour = ambient + lit(n, toEye, keyDirection, keyColour, base) + lit(n, toEye, fillDirection, fillColour, base);
    gl_FragColor = vec4(min(colour, vec3(1.0)), opacity);
}
)";

using Matrix = std::array<float, 16>;  // column by column, as GL takes it

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Takes scene coordinates to view space: the camera's axes form the rows, and the last column
// moves the eye to the origin. Back becomes +z, so the camera looks along -z as GL expects.
Matrix ViewMatrix(const BenchCamera& camera) {
    const auto [right, up, back] = CameraAxes(camera);
    const Vec3& eye = camera.position;
    return {float(right.x), float(up.x), float(back.x), 0.0f,
            float(right.y), float(up.y), float(back.y), 0.0f,
            float(right.z), float(up.z), float(back.z), 0.0f,
            float(-Dot(right, eye)), float(-Dot(up, eye)), float(-Dot(back, eye)), 1.0f};
}

// A perspective projection that maps the near distance to depth -1 and the far distance to 1. With
// near 1 and far 3, m[10] is -2 and m[14] is -3: at z = -1 depth is (2 - 3) / 1 = -1, at z = -3 it
// is (6 - 3) / 3 = 1.
Matrix ProjectionMatrix(const BenchCamera& camera, double aspect) {
    const double f = 1.0 / std::tan(0.5 * camera.verticalFieldOfView);
    const double n = camera.nearDistance, d = camera.farDistance;
    Matrix m{};
    m[0] = float(f / aspect);
    m[5] = float(f);
    m[10] = float((d + n) / (n - d));
    // Makes w the distance in front of the eye, which GL then divides by.
    m[11] = -1.0f;
    m[14] = float(2.0 * d * n / (n - d));
    return m;
}

std::array<float, 3> Floats(const Rgb& c) { return {float(c.red), float(c.green), float(c.blue)}; }

// The vector must not be zero, since its length is divided by.
std::array<float, 3> UnitFloats(std::array<float, 3> v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Whether a shader or program built; if not, its log goes into `error`
// after `failure`. Shaders and programs answer through queries of one shape.
bool Built(GLuint object, GLenum status, void (*query)(GLuint, GLenum, GLint*),
           void (*log)(GLuint, GLsizei, GLsizei*, GLchar*), const char* failure, std::string& error) {
    GLint ok = GL_FALSE;
    query(object, status, &ok);
    if (ok == GL_TRUE) return true;
    char text[1024] = {};
    log(object, sizeof text, nullptr, text);
    error = std::string(failure) + text;
    return false;
}

// Answers 0 and fills the error when compilation fails; otherwise the caller has to delete the
// shader.
GLuint CompiledShader(GLenum kind, const char* source, bool mapped, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    // GLSL wants the version line before any other code, so the prefix goes in as the first of two
    // strings and one source serves both looks.
    const char* sources[2] = {mapped ? "#version 120\n#define MAPPED 1\n" : "#version 120\n#define MAPPED 0\n", source};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    if (Built(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader does not compile: ", error)) {
        return shader;
    }
    glDeleteShader(shader);
    return 0;
}

// Answers 0 with the error set when either shader or the link fails, and then leaves no GL object
// behind.
GLuint LinkedProgram(bool mapped, std::string& error) {
    const GLuint vertex = CompiledShader(GL_VERTEX_SHADER, kVertexShader, mapped, error);
    const GLuint fragment = vertex != 0 ? CompiledShader(GL_FRAGMENT_SHADER, kFragmentShader, mapped, error) : 0;
    // Covers both failures, since fragment is also 0 when the vertex shader did not compile. GL
    // ignores the deletion of shader 0.
    if (fragment == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect at the next link, so they are bound before it. Open feeds positions,
    // normals and texture coordinates to 0, 1 and 2 in this order.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "normal");
    glBindAttribLocation(program, 2, "uv");
    glLinkProgram(program);
    // A shader attached to a program is only marked here and goes away together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (Built(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "shaders do not link: ", error)) {
        return program;
    }
    glDeleteProgram(program);
    return 0;
}

// Leaves the new buffer bound, which Open needs: glVertexAttribPointer takes the array buffer
// bound at that moment, and glDrawElements reads the bound index buffer.
template <class Value>
GLuint UploadedBuffer(GLenum target, const std::vector<Value>& values) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(values.size() * sizeof(Value)), values.data(), GL_STATIC_DRAW);
    return buffer;
}

// The program has to be in use already, because glUniform calls act on the current one.
void SetUniforms(GLuint program, const BenchCamera& camera, double aspect, BenchLook look) {
    const Matrix view = ViewMatrix(camera), projection = ProjectionMatrix(camera, aspect);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelView"), 1, GL_FALSE, view.data());
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection.data());
    const auto vector = [program](const char* name, std::array<float, 3> v) {
        glUniform3fv(glGetUniformLocation(program, name), 1, v.data());
    };
    vector("ambient", Floats(kBenchMaterial.ambient));
    vector("diffuse", Floats(kBenchMaterial.diffuse));
    vector("specular", Floats(kBenchMaterial.specular));
    glUniform1f(glGetUniformLocation(program, "exponent"), float(kBenchMaterial.exponent));
    vector("keyDirection", UnitFloats(kKeyDirection));
    vector("keyColour", kKeyColour);
    vector("fillDirection", UnitFloats(kFillDirection));
    vector("fillColour", kFillColour);
    // Without the map the shader does not use this sampler, so its location can be -1, which GL
    // ignores without an error.
    glUniform1i(glGetUniformLocation(program, "map"), 0);
    glUniform1f(glGetUniformLocation(program, "opacity"), look == BenchLook::mappedTranslucent ? float(kBenchOpacity) : 1.0f);
}

// The most anisotropy llvmpipe filters a map with, or 0 when it offers no
// anisotropic filtering.
float MostAnisotropy() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The limit is queried only when the extension is there; otherwise the query would raise a GL
    // error, and Open treats a pending error as a failed upload.
    if (extensions == nullptr || std::strstr(extensions, "GL_EXT_texture_filter_anisotropic") == nullptr) return 0.0f;
    GLfloat most = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    return most;
}

// The benchmark's map as a mipmapped, repeating texture on unit 0, filtered
// trilinearly with up to `anisotropy` taps.
GLuint UploadedMap(int anisotropy) {
    const std::vector<uint8_t> texels = BenchMapTexels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's rows run from the bottom, as v does.
    std::vector<uint8_t> flipped(texels.size());
    // Bytes in one row of RGBA texels, the unit in which the picture is turned upside down.
    const std::size_t row = std::size_t{kBenchMapSide} * 4;
    for (int y = 0; y < kBenchMapSide; ++y)
        std::copy_n(&texels[std::size_t(kBenchMapSide - 1 - y) * row], row, &flipped[std::size_t(y) * row]);
    // The sRGB format makes the shader sample linear colour, while alpha stays as it is.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, kBenchMapSide, kBenchMapSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    // The minifying filter below reads the smaller levels; without them the texture would be
    // incomplete and sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Needed because u runs past 1: the map repeats kBenchMapRepeats times along the knot.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // At 1 the parameter is left alone, so the extension is needed only for values above 1, which
    // Open has checked against the limit.
    if (anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(anisotropy));
    return texture;
}

}  // namespace

// Measures the share of pixels drawn and their centre as fractions of the picture. In a 4 by 1
// picture with pixels 1 and 2 drawn, coverage is 0.5 and centreX is (1.5 + 2.5) / 2 / 4 = 0.5.
PictureSpread SpreadOf(const std::vector<uint8_t>& rgba, int width, int height) {
    double drawn = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha 0 is the clear colour. A single translucent layer over it still leaves 0.6 *
            // 0.6 = 0.36, so it counts as drawn.
            if (rgba[(std::size_t(y) * width + x) * 4 + 3] == 0) continue;
            drawn += 1.0;
            sumX += x + 0.5;
            sumY += y + 0.5;
        }
    }
    // An empty picture has no centre; zeros avoid dividing by zero and fail the child's coverage
    // check.
    if (drawn == 0.0) return {0.0, 0.0, 0.0};
    return {drawn / (double(width) * height), sumX / drawn / width, sumY / drawn / height};
}

// Holds what a renderer owns. GL names start at 0, which GL's delete functions ignore, so a
// renderer that was opened only part of the way can be destroyed like a finished one.
struct LlvmpipeRenderer::State {
    OSMesaContext context = nullptr;
    int width = 0;
    int height = 0;
    GLsizei indexCount = 0;
    GLuint program = 0;
    std::array<GLuint, 4> buffers{};  // positions, normals, texture coordinates, indices
    GLuint map = 0;
    // With more than one sample, the frame is drawn into a multisampled
    // frame buffer of a band's size and resolved into the context's buffer.
    int samples = 1;
    GLuint multisampled = 0;
    std::array<GLuint, 2> renderbuffers{};  // colour, depth
    // The buffer that the context draws into, one band's rows at a time,
    // bottom row first as OSMesa keeps it; the height it was made current with.
    std::vector<uint8_t> band;
    // 0 until the first UseBandRows, so that call does not return early.
    int bandRows = 0;

    // Makes the context current on a buffer of this many rows and fits the multisampled frame
    // buffer to it. It has to succeed once before other GL calls, which need a current context.
    bool UseBandRows(int rows) {
        if (rows == bandRows) return true;
        // The assignment can move the storage, so the context is made current again afterwards
        // with the new address.
        band.assign(std::size_t(width) * rows * 4, 0);
        bandRows = rows;
        if (OSMesaMakeCurrent(context, band.data(), GL_UNSIGNED_BYTE, width, rows) != GL_TRUE) return false;
        if (samples == 1) return true;
        // The names are made once; later changes of size only give them new storage.
        if (multisampled == 0) {
            glGenFramebuffers(1, &multisampled);
            glGenRenderbuffers(2, renderbuffers.data());
        }
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, rows);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        // Depth needs the same sample count as colour, or the frame buffer is not complete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, rows);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

LlvmpipeRenderer::LlvmpipeRenderer(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The GL objects go first, because deleting them needs the context that is destroyed last.
LlvmpipeRenderer::~LlvmpipeRenderer() {
    glDeleteBuffers(4, state_->buffers.data());
    glDeleteTextures(1, &state_->map);
    if (state_->multisampled != 0) {
        glDeleteFramebuffers(1, &state_->multisampled);
        glDeleteRenderbuffers(2, state_->renderbuffers.data());
    }
    glDeleteProgram(state_->program);
    OSMesaDestroyContext(state_->context);
}

std::unique_ptr<LlvmpipeRenderer> LlvmpipeRenderer::Open(const BenchMesh& mesh, const BenchCamera& camera, int width,
                                                         int height, int samples, BenchLook look, int anisotropy,
                                                         std::string& error) {
    // Pairs of a name and a value, ended by a single 0.
    const int attributes[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 0,
                              OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, OSMESA_CONTEXT_MAJOR_VERSION, 2,
                              OSMESA_CONTEXT_MINOR_VERSION, 1, 0};
    auto state = std::make_unique<State>();
    state->width = width;
    state->height = height;
    state->samples = samples;
    state->context = OSMesaCreateContextAttribs(attributes, nullptr);
    if (state->context == nullptr) {
        error = "OSMesa made no context for OpenGL 2.1 with a depth buffer";
        return nullptr;
    }
    // From here the renderer owns the context and releases what was made.
    std::unique_ptr<LlvmpipeRenderer> renderer(new LlvmpipeRenderer(std::move(state)));
    State& s = *renderer->state_;
    // Starts with the full height, the size that drawing in one band uses, so such frames keep
    // this buffer.
    if (!s.UseBandRows(height)) {
        error = samples == 1 ? "OSMesa did not make the context current"
                             : "OSMesa made no complete multisampled frame buffer of " + std::to_string(samples) + " samples";
        return nullptr;
    }
    const bool mapped = look == BenchLook::mappedTranslucent;
    if (mapped && anisotropy > 1) {
        const float most = MostAnisotropy();
        // A value above the limit is refused instead of lowered, so a reported time belongs to the
        // anisotropy asked for. Without the extension the limit is 0 and the request fails here
        // too.
        if (most < float(anisotropy)) {
            char text[96];
            std::snprintf(text, sizeof text, "llvmpipe filters maps with an anisotropy of at most %g, not %d", most,
                          anisotropy);
            error = text;
            return nullptr;
        }
    }
    s.program = LinkedProgram(mapped, error);
    if (s.program == 0) return nullptr;
    glUseProgram(s.program);
    SetUniforms(s.program, camera, double(width) / height, look);
    s.buffers[0] = UploadedBuffer(GL_ARRAY_BUFFER, mesh.positions);
    // Records the buffer just bound as the source of attribute 0, so this has to come before the
    // next upload binds another.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    s.buffers[1] = UploadedBuffer(GL_ARRAY_BUFFER, mesh.normals);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    s.buffers[2] = UploadedBuffer(GL_ARRAY_BUFFER, mesh.uvs);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(2);
    // Stays bound for DrawFrame, whose null index pointer means offset 0 in this buffer.
    s.buffers[3] = UploadedBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    s.indexCount = static_cast<GLsizei>(mesh.indices.size());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Back faces are drawn as well; the fragment shader turns their normals towards the viewer.
    glDisable(GL_CULL_FACE);
    if (mapped) {
        s.map = UploadedMap(anisotropy);
        // Translucent: blended over what is drawn before, in the mesh's
        // order, without writing depth.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    // Alpha 0 marks the background, which SpreadOf tells from drawn pixels by it.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    // Waits for the uploads, so that their cost does not fall into the first timed frame.
    glFinish();
    // GL keeps an error until it is asked for, so this one query covers the setup calls above.
    if (glGetError() != GL_NO_ERROR) {
        error = "the mesh did not upload";
        return nullptr;
    }
    return renderer;
}

// Draws the picture band by band from the top and answers the milliseconds spent, or -1 when the
// buffer cannot be set up. Copying into image is left out of the time. bands must be at least 1.
double LlvmpipeRenderer::DrawFrame(int bands, std::vector<uint8_t>* image) {
    State& s = *state_;
    // Rounded up so that the bands cover the whole height. 10 rows in 4 bands give 3 rows each,
    // the last holding just 1; 10 rows in 6 bands give 2 each, so 5 bands are enough.
    const int rows = (s.height + bands - 1) / bands;
    if (!s.UseBandRows(rows)) return -1.0;
    if (image != nullptr) image->assign(std::size_t(s.width) * s.height * 4, 0);
    std::chrono::steady_clock::duration spent{};
    for (int top = 0; top < s.height; top += rows) {
        const auto start = std::chrono::steady_clock::now();
        // GL counts rows from the bottom: the band's lowest row of the image
        // lands on the buffer's row 0.
        glViewport(0, top + rows - s.height, s.width, s.height);
        // The resolve of the band before left the context's own buffer bound for drawing.
        if (s.multisampled != 0) glBindFramebuffer(GL_FRAMEBUFFER, s.multisampled);
        // Clearing obeys the depth mask, so writing is switched on for it and off again for a
        // translucent mesh.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (s.map != 0) glDepthMask(GL_FALSE);
        glDrawElements(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, nullptr);
        if (s.multisampled != 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.multisampled);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Averages the samples into the context's buffer. GL requires equal rectangles when it
            // resolves a multisampled source.
            glBlitFramebuffer(0, 0, s.width, rows, 0, 0, s.width, rows, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // GL may return before it has drawn; without waiting, the clock would miss work and the
        // copy below could read unfinished pixels.
        glFinish();
        spent += std::chrono::steady_clock::now() - start;
        if (image == nullptr) continue;
        // The last band can be shorter than the buffer. With 10 rows in bands of 3, the band at
        // top 9 copies one row.
        const int drawn = std::min(rows, s.height - top);
        for (int r = 0; r < drawn; ++r) {
            // The buffer's bottom row comes first, so the band's top row is its last one.
            const uint8_t* from = &s.band[std::size_t(rows - 1 - r) * s.width * 4];
            std::copy(from, from + std::size_t(s.width) * 4, &(*image)[std::size_t(top + r) * s.width * 4]);
        }
    }
    return std::chrono::duration<double, std::milli>(spent).count();
}

// The first frame is drawn without being counted, since it may have to resize the buffer. frames
// must be at least 1.
double LlvmpipeRenderer::MedianFrameMilliseconds(int bands, int frames) {
    DrawFrame(bands);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) times.push_back(DrawFrame(bands));
    std::sort(times.begin(), times.end());
    // The middle of an odd count, the third of 5, and the upper of the two middle times of an even
    // one.
    return times[times.size() / 2];
}

// Runs one case in the child process. Standard output carries nothing but the result, which
// LaunchLlvmpipe parses; messages go to standard error with exit code 1.
int LlvmpipeChildMain(int argc, char** argv) {
    // The anisotropy follows the case; Open holds it to what llvmpipe offers.
    const long anisotropy = argc == 7 ? PositiveArgument(argv[6]) : 0;
    // Zero also stands for a wrong number of arguments, so both end in the usage text.
    if (anisotropy == 0 || anisotropy > kMostAnisotropyAsked) {
        std::fprintf(stderr,
                     "usage: %s TRIANGLES WIDTH HEIGHT BANDS SAMPLES LOOK ANISOTROPY (ANISOTROPY 1 for trilinear "
                     "filtering, at most %d)\n",
                     kLlvmpipeChildFlag, kMostAnisotropyAsked);
        return 1;
    }
    ChildCase c{};
    // The arguments start with TRIANGLES at argv[0]; one less in the count holds back the
    // anisotropy, already read from argv[6].
    if (!ReadChildCase(argc - 1, argv, kLlvmpipeChildFlag, "SAMPLES", 16, c)) return 1;
    const int width = c.width, height = c.height, bands = c.bands;
    const BenchMesh mesh = MakeBenchMesh(c.triangles);
    std::string error;
    const auto renderer =
        LlvmpipeRenderer::Open(mesh, FramingCamera(mesh), width, height, c.count, c.look, int(anisotropy), error);
    if (renderer == nullptr) {
        std::fprintf(stderr, "llvmpipe: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> image;
    const double firstFrame = renderer->DrawFrame(bands, &image);
    if (firstFrame < 0.0) {
        std::fprintf(stderr, "llvmpipe: the context took no buffer of %d rows\n", (height + bands - 1) / bands);
        return 1;
    }
    const PictureSpread spread = SpreadOf(image, width, height);
    // At least a tenth of the picture must be drawn, with its centre within a tenth of the middle,
    // so that a blank or misplaced picture gives no time.
    if (spread.coverage < 0.1 || std::fabs(spread.centreX - 0.5) > 0.1 || std::fabs(spread.centreY - 0.5) > 0.1) {
        std::fprintf(stderr, "llvmpipe: the picture is missing or off centre (%.3f covered, centre %.3f %.3f)\n",
                     spread.coverage, spread.centreX, spread.centreY);
        return 1;
    }
    // A first frame of 100 ms gives 10 frames; 10 ms would give 100 and is held to 25, and 400 ms
    // would give 2 and is raised to 5. Taking at least 1 ms avoids dividing by zero.
    const int frames = std::clamp(int(kMillisecondsPerCase / std::max(firstFrame, 1.0)), kFewestFrames, kMostFrames);
    std::printf("%.3f\n", renderer->MedianFrameMilliseconds(bands, frames));
    return 0;
}

// Answers the child's median in milliseconds, or -1 when the child gave no result or printed no
// number.
double LaunchLlvmpipe(int64_t triangles, int width, int height, int bands, int samples, BenchLook look, int anisotropy,
                      int threads) {
    // The link names the running program itself. glibc reads its tunables only when a process
    // starts, so they cannot be set for the current one.
    const std::optional<std::string> printed =
        RunChildCase("/proc/self/exe", kLlvmpipeChildFlag, {triangles, width, height, bands, samples, look},
                     {std::to_string(anisotropy)}, {"LP_NUM_THREADS=" + std::to_string(threads), kKeepFreedMemory});
    if (!printed) return -1.0;
    char* end = nullptr;
    const double milliseconds = std::strtod(printed->c_str(), &end);
    // strtod leaves end at the start of the text when it finds no number, which tells that apart
    // from a printed 0.
    return end != printed->c_str() ? milliseconds : -1.0;
}
