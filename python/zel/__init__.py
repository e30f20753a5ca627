"""The Zel photogrammetry and terrain toolkit from Python.

- zel.tin: Delaunay TINs (construct) and the node and triangle files (read_nodes,
  write_nodes, read_triangles, write_triangles).
- zel.geo: plane rectangular coordinates of Japan, UTM, datum shifts and map mesh codes,
  vectorised over numpy arrays.

Everything goes through the toolkit's core library (libzelcommon): the same files, triangles
and coordinates as the zel and quarnel programs give.
"""

from . import geo, tin
from ._zel import __version__

__all__ = ["geo", "tin", "__version__"]
