/*
 * Packs a mesh's separate float arrays into one vertex buffer of the current context and draws
 * from there. Upload copies the arrays and records their layout, Draw turns that layout into array
 * pointers for a single draw call, and Release deletes the buffer. The buffer name belongs to the
 * context it was made in, so that context must be current for each of these calls.
 */
#include "scene_mesh.h"

// Must precede the GL headers: glext.h declares glGenBuffers and its kin only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// Leaves generation unchanged, so Upload keeps an existing buffer until the caller changes that
// number too.
void SceneMesh::Clear()
{
    kind = Kind::None;
    positions.clear();
    positions.shrink_to_fit();
    normals.clear();
    normals.shrink_to_fit();
    colours.clear();
    colours.shrink_to_fit();
}

namespace {

GLenum PrimitiveOf(SceneMesh::Kind kind)
{
    switch (kind) {
        case SceneMesh::Kind::Quads:
            return GL_QUADS;
        case SceneMesh::Kind::Lines:
            return GL_LINES;
        default:
            return GL_TRIANGLES;
    }
}

size_t Bytes(const std::vector<float>& v) { return v.size() * sizeof(float); }

}  // namespace

void SceneBuffers::Upload(const SceneMesh& mesh)
{
    // The buffer test matters because Release keeps generation_: after a release the same
    // generation must be uploaded again.
    if (buffer_ != 0 && generation_ == mesh.generation) return;
    Release();
    generation_ = mesh.generation;
    kind_ = mesh.kind;
    vertices_ = mesh.VertexCount();
    if (kind_ == SceneMesh::Kind::None || vertices_ == 0) return;
    has_normals_ = mesh.normals.size() == mesh.positions.size();
    has_colours_ = mesh.colours.size() == 4 * vertices_;
    // The arrays lie one after another. Three vertices with normals and colours give 36 bytes of
    // positions, normals at 36, colours at 72 and a total of 120.
    normals_offset_ = Bytes(mesh.positions);
    colours_offset_ = normals_offset_ + (has_normals_ ? Bytes(mesh.normals) : 0);
    const size_t total = colours_offset_ + (has_colours_ ? Bytes(mesh.colours) : 0);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(Bytes(mesh.positions)), mesh.positions.data());
    if (has_normals_)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(normals_offset_),
                        static_cast<GLsizeiptr>(Bytes(mesh.normals)), mesh.normals.data());
    if (has_colours_)
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(colours_offset_),
                        static_cast<GLsizeiptr>(Bytes(mesh.colours)), mesh.colours.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneBuffers::Draw() const
{
    if (buffer_ == 0 || vertices_ == 0) return;
    // While a buffer is bound, the gl*Pointer calls read their pointer argument as a byte offset
    // into it.
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, at(0));
    if (has_normals_) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, at(normals_offset_));
    }
    if (has_colours_) {
        // Each vertex's colour is its front material's ambient and diffuse colour.
        glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, at(colours_offset_));
    } else {
        glColor3f(0.0f, 0.0f, 0.0f);
    }
    glDrawArrays(PrimitiveOf(kind_), 0, static_cast<GLsizei>(vertices_));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneBuffers::Release()
{
    if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    vertices_ = 0;
}
