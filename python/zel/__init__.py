"""The Zel photogrammetry and terrain toolkit from Python.

- zel.tin: Delaunay TINs (construct) and the node and triangle files (read_nodes,
  write_nodes, read_triangles, write_triangles).
- zel.geo: plane rectangular coordinates of Japan, UTM, datum shifts and map mesh codes,
  vectorised over numpy arrays.
- zel.geometry: convex hulls, polyline generalisation and smoothing, point in polygon,
  segments, circles, facets, measures.
- zel.orient: relative and absolute orientation, the interior affine, the orientation files
  and the coordinate chain of a stereo model of a job.
- zel.image: tiled pyramid images as numpy arrays (read, write, index).
- zel.jpeg: JPEG files as the toolkit saves its pictures.
- zel.project: job files (images and stereo models) and camera files.

Everything goes through the toolkit's core library (libzelcommon): the same files, triangles
and coordinates as the zel and quarnel programs give.
"""

from . import geo, geometry, image, jpeg, orient, project, tin
from ._zel import __version__

__all__ = ["geo", "geometry", "image", "jpeg", "orient", "project", "tin", "__version__"]
