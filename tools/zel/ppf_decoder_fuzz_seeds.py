# Seeds of the zel ppf decoder: the seeds of every project file kind it describes.
import os, subprocess, sys
here = os.path.dirname(os.path.abspath(__file__))
files = os.path.join(here, '..', '..', 'zelcommon', 'projectfiles')
for script in ('job_file_fuzz_seeds.py', 'camera_file_fuzz_seeds.py', 'orientation_files_fuzz_seeds.py',
               'point_list_files_fuzz_seeds.py', 'terrain_files_fuzz_seeds.py', 'matching_files_fuzz_seeds.py',
               'transfer_files_fuzz_seeds.py', 'control_point_map_fuzz_seeds.py', 'edit_environment_fuzz_seeds.py'):
    subprocess.run([sys.executable, os.path.join(files, script), sys.argv[1]], check=True)
