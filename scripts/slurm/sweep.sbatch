#!/usr/bin/env bash
# One task of a sweep as a Slurm array job: task I of N takes the runs whose index modulo N is
# I, each task writing only its own runs' folders in the shared DIR.
#   sbatch scripts/slurm/sweep.sbatch PLAN.json DIR [GROWSIM-CLI]
# then, once every task has ended (ok or not), the table and the contact sheet:
#   sbatch --dependency=afterany:JOBID --wrap "growsim-cli sweep-merge DIR"
# A task that is killed (a time limit, a node lost) and run again does only the runs it had
# not finished; with "checkpoint_every" in the plan a run goes on from its last checkpoint.
#SBATCH --job-name=growsim-sweep
#SBATCH --array=0-15
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=growsim-sweep-%A_%a.out
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: sbatch sweep.sbatch PLAN.json DIR [GROWSIM-CLI]" >&2
  exit 2
fi
plan=$1
out=$2
cli=${3:-growsim-cli}
exec "$cli" sweep "$plan" --out "$out" \
  --task "$SLURM_ARRAY_TASK_ID" --tasks "$SLURM_ARRAY_TASK_COUNT" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}"
