#pragma once
// The geometry of a drawing as vertex arrays (kept in memory, so that any context can draw
// it), and its copy in one context's buffer object. A million facets draw from one buffer
// in one call instead of being replayed from an immediate-mode display list.
#include <cstddef>
#include <cstdint>
#include <vector>

struct SceneMesh {
    enum class Kind { None, Quads, Lines, Triangles };
    Kind kind = Kind::None;
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<float> normals;    // x, y, z per vertex (facets only)
    std::vector<float> colours;    // red, green, blue, alpha per vertex (facets only): the lit material
    uint64_t generation = 0;       // changes with every new drawing

    size_t VertexCount() const { return positions.size() / 3; }
    void Clear();
};

// The mesh in a buffer object of the context that is current when it is uploaded.
class SceneBuffers {
public:
    SceneBuffers() = default;
    SceneBuffers(const SceneBuffers&) = delete;
    SceneBuffers& operator=(const SceneBuffers&) = delete;

    // Uploads the mesh unless this generation is already there. The context must be current.
    void Upload(const SceneMesh& mesh);
    // Draws what was uploaded: black without a colour array, else coloured material.
    void Draw() const;
    // Deletes the buffer. The context must be current.
    void Release();
    unsigned Buffer() const { return buffer_; }

private:
    unsigned buffer_ = 0;
    uint64_t generation_ = 0;
    SceneMesh::Kind kind_ = SceneMesh::Kind::None;
    size_t vertices_ = 0;
    size_t normals_offset_ = 0;
    size_t colours_offset_ = 0;
    bool has_normals_ = false;
    bool has_colours_ = false;
};
