# Seeds of the zel ppf decoder: the seeds of every project file kind it describes.
import os, subprocess, sys
here = os.path.dirname(os.path.abspath(__file__))
files = os.path.join(here, '..', '..', 'zelcommon', 'projectfiles')
for script in ('job_file_fuzz_seeds.py', 'camera_file_fuzz_seeds.py', 'orientation_files_fuzz_seeds.py'):
    subprocess.run([sys.executable, os.path.join(files, script), sys.argv[1]], check=True)
